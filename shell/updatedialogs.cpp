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

bool askYesNo(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("updateQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool DialogPrompts::askToUpgrade(const QString& version, QWidget* parent) {
    return askYesNo(QStringLiteral("有新版本 %1 可以使用。现在下载并升级吗？").arg(version), parent);
}

std::optional<std::pair<QString, QString>> DialogPrompts::askCredentials(const QString& server,
                                                                         QWidget* parent) {
    bool ok = false;
    const QString user = QInputDialog::getText(
        parent, title(), QStringLiteral("更新服务器 %1 需要登录。\n用户名：").arg(server), QLineEdit::Normal,
        QString(), &ok);
    if (!ok)
        return std::nullopt;
    const QString password =
        QInputDialog::getText(parent, title(), QStringLiteral("密码："), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return std::pair{user, password};
}

bool DialogPrompts::askToRestart(QWidget* parent) {
    return askYesNo(QStringLiteral("新版本已经安装好。现在重新启动悦词坊吗？"), parent);
}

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

void UpdateDialogs::checked(const update::UpdateResult& result) {
    using update::Outcome;
    switch (result.outcome) {
    case Outcome::Offer:
        if (m_prompts.askToUpgrade(result.info.version, m_window))
            startDownload(result.info);
        break;
    case Outcome::NoUpdate:
        if (!result.automatic)
            say(QStringLiteral("没有可用的更新，悦词坊已是最新版本。"));
        break;
    case Outcome::HostUnreachable:
        if (!result.automatic)
            say(QStringLiteral("无法连接到更新服务器。"), true);
        break;
    case Outcome::ConnectionLost:
        say(QStringLiteral("与更新服务器的连接中断了。"), true);
        break;
    case Outcome::Redirected:
        say(QStringLiteral("更新服务器把请求转到了别处，出于安全没有跟随。"), true);
        break;
    case Outcome::NoInformationFile:
        say(QStringLiteral("更新服务器上没有更新信息文件。"), true);
        break;
    case Outcome::PasswordRequest:
        if (const auto login =
                m_prompts.askCredentials(QUrl(m_updater.settings().infoUrl).host(), m_window)) {
            m_updater.setCredentials(login->first, login->second);
            m_updater.check(result.automatic);
        }
        break;
    default:
        say(withDetails(QStringLiteral("更新信息没有通过校验，已忽略。"), result.detail), true);
        break;
    }
}

void UpdateDialogs::startDownload(const update::UpdateInfo& info) {
    if (!m_updater.download(info))
        return;
    m_progress = new QProgressDialog(QStringLiteral("正在下载悦词坊 %1 …").arg(info.version),
                                     QStringLiteral("取消"), 0, int(info.size / 1024) + 1, m_window);
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setWindowTitle(title());
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, &m_updater, &update::Updater::cancel);
    m_progress->show();
}

void UpdateDialogs::downloadFinished(const update::UpdateResult& result) {
    if (m_progress) {
        m_progress->disconnect(&m_updater);
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    using update::Outcome;
    switch (result.outcome) {
    case Outcome::Installed:
        if (m_prompts.askToRestart(m_window))
            m_restart();
        break;
    case Outcome::Cancelled:
        break;
    case Outcome::LostFile:
        say(QStringLiteral("更新服务器上找不到要下载的文件。"), true);
        break;
    case Outcome::HostUnreachable:
        say(QStringLiteral("无法连接到更新服务器。"), true);
        break;
    case Outcome::ConnectionLost:
        say(QStringLiteral("下载时与更新服务器的连接中断了，没有做任何改动。"), true);
        break;
    case Outcome::Redirected:
        say(QStringLiteral("更新服务器把下载请求转到了别处，出于安全没有跟随，没有做任何改动。"), true);
        break;
    case Outcome::PasswordRequest:
        if (const auto login = m_prompts.askCredentials(QUrl(result.info.url).host(), m_window)) {
            m_updater.setCredentials(login->first, login->second);
            startDownload(result.info);
        }
        break;
    case Outcome::Rejected:
        say(withDetails(QStringLiteral("下载的文件没有通过校验，已删除，没有做任何改动。"), result.detail), true);
        break;
    default:
        say(withDetails(QStringLiteral("无法安装更新。"), result.detail), true);
        break;
    }
}

} // namespace kzw
