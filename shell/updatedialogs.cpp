/*
 * Turns the updater's signals into questions and messages, and the learner's answers into the next
 * call on the updater. checkNow() starts a check whose result arrives in checked(); an accepted
 * offer goes on to startDownload(), and downloadFinished() removes the progress dialog and offers
 * the restart. When a server wants a login, either stage hands it to the updater and repeats its
 * request. The text tables map outcomes to messages, with one fallback for each stage.
 */
#include "shell/updatedialogs.h"

#include "shell/failurepresenter.h"
#include "shell/usermessages.h"
#include "update/updater.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QUrl>

namespace kzw {

namespace {

QString title() {
    return QString::fromUtf16(ApplicationTitle);
}

// The reason in Chinese, then the program's or a library's own words, as the store's messages do.
QString withDetails(const QString& text, const QString& details) {
    return details.isEmpty() ? text : text + QStringLiteral("\n详细信息：") + details;
}

// What the learner is told when a check or a download ends in an outcome that needs no question.
struct OutcomeText {
    update::Outcome outcome;
    const char16_t* text;
    // When set, outcomeText() puts the result's own detail under the text.
    bool withDetail = false;
};

// A check's outcomes; a timed check (automatic) says nothing when there is no update or no server.
constexpr OutcomeText CheckTexts[] = {
    {update::Outcome::NoUpdate, u"没有可用的更新，悦词坊已是最新版本。"},
    {update::Outcome::HostUnreachable, u"无法连接到更新服务器。"},
    {update::Outcome::ConnectionLost, u"与更新服务器的连接中断了。"},
    {update::Outcome::Redirected, u"更新服务器把请求转到了别处，出于安全没有跟随。"},
    {update::Outcome::NoInformationFile, u"更新服务器上没有更新信息文件。"},
};
// Stands in for each outcome that CheckTexts lacks; its `outcome` is not compared with anything.
constexpr OutcomeText CheckFailure{update::Outcome::Rejected, u"更新信息没有通过校验，已忽略。", true};

// Rejected has its own entry here, while a check leaves it to the fallback.
constexpr OutcomeText DownloadTexts[] = {
    {update::Outcome::LostFile, u"更新服务器上找不到要下载的文件。"},
    {update::Outcome::HostUnreachable, u"无法连接到更新服务器。"},
    {update::Outcome::ConnectionLost, u"下载时与更新服务器的连接中断了，没有做任何改动。"},
    {update::Outcome::Redirected, u"更新服务器把下载请求转到了别处，出于安全没有跟随，没有做任何改动。"},
    {update::Outcome::Rejected, u"下载的文件没有通过校验，已删除，没有做任何改动。", true},
};
constexpr OutcomeText DownloadFailure{update::Outcome::Failed, u"无法安装更新。", true};

// The text for `result` from `texts`, else `otherwise`'s.
template <std::size_t N>
QString outcomeText(const OutcomeText (&texts)[N], const OutcomeText& otherwise, const update::UpdateResult& result) {
    // Starts from the fallback and replaces it on a match. A check that ends in Rejected finds no
    // entry in CheckTexts, so `said` stays at CheckFailure and the detail is added. Should a table
    // list an outcome twice, the later entry would win.
    const OutcomeText* said = &otherwise;
    for (const OutcomeText& text : texts) {
        if (text.outcome == result.outcome)
            said = &text;
    }
    const QString text = QString::fromUtf16(said->text);
    return said->withDetail ? withDetails(text, result.detail) : text;
}

bool askYesNo(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("updateQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    // Only Yes counts as consent: Escape or closing the box comes back as No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool DialogPrompts::askToUpgrade(const QString& version, QWidget* parent) {
    return askYesNo(QStringLiteral("有新版本 %1 可以使用。现在下载并升级吗？").arg(version), parent);
}

std::optional<std::pair<QString, QString>> DialogPrompts::askCredentials(const QString& server,
                                                                         QWidget* parent) {
    // `ok` tells a cancelled dialog from an accepted empty entry, which is passed on as it is.
    bool ok = false;
    const QString user = QInputDialog::getText(
        parent, title(), QStringLiteral("更新服务器 %1 需要登录。\n用户名：").arg(server), QLineEdit::Normal,
        QString(), &ok);
    if (!ok)
        return std::nullopt;
    const QString password =
        QInputDialog::getText(parent, title(), QStringLiteral("密码："), QLineEdit::Password, QString(), &ok);
    // Cancelling at the password drops the user name as well, so callers get a full pair or
    // nothing.
    if (!ok)
        return std::nullopt;
    return std::pair{user, password};
}

bool DialogPrompts::askToRestart(QWidget* parent) {
    return askYesNo(QStringLiteral("新版本已经安装好。现在重新启动悦词坊吗？"), parent);
}

// The updater, prompts and messages are held by reference and must outlive this object, which its
// parent `window` deletes. `restart` must hold a callable, as it is called without a test.
UpdateDialogs::UpdateDialogs(update::Updater& updater, UpdatePrompts& prompts, const FailurePresenter& messages,
                             QWidget* window, std::function<void()> restart)
    : QObject(window)
    , m_updater(updater)
    , m_prompts(prompts)
    , m_messages(messages)
    , m_window(window)
    , m_restart(std::move(restart)) {
    connect(&m_updater, &update::Updater::checked, this, &UpdateDialogs::checked);
    connect(&m_updater, &update::Updater::downloadFinished, this, &UpdateDialogs::downloadFinished);
    // Reports without a dialog or without a known total are ignored. The extra 1 keeps the value
    // below the maximum: at 2048 of 2048 bytes the value is 2 and the maximum 3.
    connect(&m_updater, &update::Updater::progress, this, [this](qint64 received, qint64 total) {
        if (!m_progress || total <= 0)
            return;
        // The dialog counts in KiB so that large files fit its int range.
        m_progress->setMaximum(int(total / 1024) + 1);
        m_progress->setValue(int(received / 1024));
    });
}

UpdateDialogs::~UpdateDialogs() = default;

void UpdateDialogs::say(const QString& text, bool warning) {
    m_messages.show({title(), text, warning ? QMessageBox::Warning : QMessageBox::Information, {}});
}

void UpdateDialogs::checkNow() {
    // Tested before the address, so a packaged installation never checks from here, even with an
    // address configured.
    if (m_updater.settings().packageManaged) {
        say(QStringLiteral("悦词坊由系统的软件包管理器安装，更新也由它提供（例如 sudo apt upgrade）。"));
        return;
    }
    if (!m_updater.isConfigured()) {
        say(QStringLiteral("没有配置在线更新的地址。"));
        return;
    }
    m_updater.check(false); // a check already under way goes on; nothing new starts
}

// The learner sees only the host of `address`. On a cancel the updater's credentials stay
// untouched, and the callers end without a message.
bool UpdateDialogs::askCredentials(const QString& address) {
    const auto login = m_prompts.askCredentials(QUrl(address).host(), m_window);
    if (login)
        m_updater.setCredentials(login->first, login->second);
    return login.has_value();
}

void UpdateDialogs::checked(const update::UpdateResult& result) {
    using update::Outcome;
    switch (result.outcome) {
    case Outcome::Offer:
        if (m_prompts.askToUpgrade(result.info.version, m_window))
            startDownload(result.info);
        return;
    case Outcome::PasswordRequest:
        // Passing `automatic` on keeps a timed check quiet after the login too. If the server asks
        // again, the question comes again.
        if (askCredentials(m_updater.settings().infoUrl))
            m_updater.check(result.automatic);
        return;
    case Outcome::NoUpdate:
    case Outcome::HostUnreachable:
        if (result.automatic)
            return;
        break;
    // Other outcomes, such as a redirect or a rejected information file, are reported even for a
    // timed check.
    default:
        break;
    }
    // Of the outcomes that get here, only NoUpdate is plain information; the rest are shown as
    // warnings.
    say(outcomeText(CheckTexts, CheckFailure, result), result.outcome != Outcome::NoUpdate);
}

void UpdateDialogs::startDownload(const update::UpdateInfo& info) {
    // A refused download must leave no dialog behind, because downloadFinished() is what removes
    // it.
    if (!m_updater.download(info))
        return;
    // The first maximum comes from the announced size; progress reports then replace it with the
    // transfer's total.
    m_progress = new QProgressDialog(QStringLiteral("正在下载悦词坊 %1 …").arg(info.version),
                                     QStringLiteral("取消"), 0, int(info.size / 1024) + 1, m_window);
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setWindowTitle(title());
    m_progress->setWindowModality(Qt::WindowModal);
    // Zero makes the dialog due at once instead of after Qt's usual delay.
    m_progress->setMinimumDuration(0);
    // Without these two the dialog would close or reset itself on reaching its maximum;
    // downloadFinished() decides that instead.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, &m_updater, &update::Updater::cancel);
    m_progress->show();
}

void UpdateDialogs::downloadFinished(const update::UpdateResult& result) {
    if (m_progress) {
        // The dialog lives on until its deferred deletion, and a late cancel must not reach the
        // updater. deleteLater() also keeps it alive should this run from inside its own
        // canceled() signal.
        m_progress->disconnect(&m_updater);
        m_progress->deleteLater();
        // Makes the progress handler ignore further reports.
        m_progress = nullptr;
    }
    using update::Outcome;
    switch (result.outcome) {
    case Outcome::Installed:
        if (m_prompts.askToRestart(m_window))
            m_restart();
        return;
    // The learner's own choice, so nothing is said.
    case Outcome::Cancelled:
        return;
    case Outcome::PasswordRequest:
        // Starts over with the same `info`, which the result has to carry in full, and with a new
        // progress dialog.
        if (askCredentials(result.info.url))
            startDownload(result.info);
        return;
    default:
        say(outcomeText(DownloadTexts, DownloadFailure, result), true);
    }
}

} // namespace kzw
