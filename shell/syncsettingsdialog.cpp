/*
 * Edits the sync's server, folder, user and password, tests them on request, and hands them back
 * through settings() and password(); saving the settings is left to the caller. OK goes through
 * accept(), which checks the fields and, when there is a password to keep, has keepPassword()
 * store it on a background task before the dialog closes. If storing fails, the reason is shown
 * and m_toldUnkept lets the next OK close the dialog with the password unsaved.
 */
#include "shell/syncsettingsdialog.h"

#include "net/httpfetch.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kzw {

namespace {

QLineEdit* field(QWidget* parent, const char* name, const QString& text, const QString& placeholder = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

SyncSettingsDialog::SyncSettingsDialog(const sync::SyncSettings& settings, const QString& password,
                                       std::shared_ptr<net::HttpFetcher> fetcher,
                                       std::shared_ptr<sync::PasswordStore> passwords, QString installId,
                                       QWidget* parent)
    : QDialog(parent)
    , m_fetcher(std::move(fetcher))
    , m_passwords(std::move(passwords))
    , m_installId(std::move(installId)) {
    setObjectName(QStringLiteral("frmsyncsettings"));
    setWindowTitle(QStringLiteral("同步设置"));
    m_server =
        field(this, "edtsyncserver", settings.server, QStringLiteral("https://dav.jianguoyun.com/dav/"));
    m_folder = field(this, "edtsyncfolder", settings.folder);
    m_user = field(this, "edtsyncuser", settings.user);
    m_password = field(this, "edtsyncpassword", password, QStringLiteral("密码或应用密码"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址(&S)："), m_server);
    form->addRow(QStringLiteral("同步目录(&F)："), m_folder);
    form->addRow(QStringLiteral("用户名(&U)："), m_user);
    form->addRow(QStringLiteral("密码(&P)："), m_password);
    auto* note = new QLabel(
        QStringLiteral("WebDAV 服务器，例如坚果云、Nextcloud 或 ownCloud。密码保存在系统的密钥服务中，"
                       "不写入任何文件。学习记录、等级和生词本在各台电脑间同步，设置各自保留。"),
        this);
    note->setObjectName(QStringLiteral("lblsyncnote"));
    note->setWordWrap(true);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lblsynctest"));
    m_result->setWordWrap(true);
    // Selectable, so that an error text can be copied out of the dialog.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsyncbuttons"));
    // A button with ActionRole triggers neither accepted nor rejected, so testing leaves the
    // dialog open.
    m_test = buttons->addButton(QStringLiteral("测试连接(&T)"), QDialogButtonBox::ActionRole);
    m_test->setObjectName(QStringLiteral("btnsynctest"));
    connect(m_test, &QPushButton::clicked, this, &SyncSettingsDialog::testConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, &SyncSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

SyncSettingsDialog::~SyncSettingsDialog() = default;

sync::SyncSettings SyncSettingsDialog::settings() const {
    sync::SyncSettings settings;
    settings.server = m_server->text().trimmed();
    settings.folder = m_folder->text().trimmed();
    settings.user = m_user->text().trimmed();
    return settings;
}

// Not trimmed, unlike the other fields, since a space can be part of a password.
QString SyncSettingsDialog::password() const {
    return m_password->text();
}

QString SyncSettingsDialog::testResult() const {
    return m_result->text();
}

// Tests what the fields hold now, without saving anything. The values are copied into the task, so
// typing during a test does not change what is being tested.
void SyncSettingsDialog::testConnection() {
    const sync::SyncSettings chosen = settings();
    if (const QString problem = chosen.problem(); !problem.isEmpty()) {
        m_result->setText(problem);
        return;
    }
    // Stops a second test from starting over the first. Both callbacks below must enable it again,
    // or the button would stay dead after a failure.
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("正在测试连接…"));
    const sync::DavSettings dav{chosen.folderAddress(), chosen.user, password()};
    m_testing.start(
        [fetcher = m_fetcher, dav, id = m_installId](const std::atomic<bool>& stop) {
            return sync::testConnection(*fetcher, dav, id, &stop);
        },
        this,
        [this](const sync::DavResult& result) {
            m_test->setEnabled(true);
            QString text = result.ok() ? QStringLiteral("连接成功：可以在这个目录中同步") : result.message;
            // The library's own words, for whoever helps the learner, come after the reason.
            if (!result.ok() && !result.details.isEmpty())
                text += QStringLiteral("\n详细信息：%1").arg(result.details);
            m_result->setText(text);
        },
        [this](const QString& reason) {
            m_test->setEnabled(true);
            m_result->setText(reason);
        });
}

void SyncSettingsDialog::accept() {
    // A further OK while the password is being stored does nothing, so one store call runs at a
    // time.
    if (m_keeping.isRunning())
        return;
    const sync::SyncSettings chosen = settings();
    // Empty settings turn the sync off; anything else must be usable.
    if (!chosen.server.isEmpty() || !chosen.user.isEmpty()) {
        // The folder alone does not bring this check about: with server and user both empty it is
        // skipped, whatever the folder holds.
        if (const QString problem = chosen.problem(); !problem.isEmpty()) {
            m_result->setText(problem);
            return;
        }
    }
    // Closes at once when there is nothing to store, nowhere to store it, or the learner already
    // knows it will not be kept. With a failing store, the first OK shows the reason and sets
    // m_toldUnkept, and the second OK ends here.
    if (!chosen.isSet() || password().isEmpty() || m_toldUnkept || !m_passwords) {
        QDialog::accept();
        return;
    }
    keepPassword();
}

// QDialog sends Escape and the window's close button through here too, so disabling the Cancel
// button alone would not keep the dialog open.
void SyncSettingsDialog::reject() {
    // The desktop's keyring prompt is answered first: the task cannot be left behind.
    if (!m_keeping.isRunning())
        QDialog::reject();
}

// Storing can block while the desktop asks for a keyring to be set up or unlocked, so it runs off
// the window's thread.
void SyncSettingsDialog::keepPassword() {
    const sync::SyncSettings chosen = settings();
    // With the fields locked, what settings() and password() return after the dialog closes is
    // what was stored.
    setBusy(true);
    m_result->setText(QStringLiteral("正在把密码存入系统的密钥服务…如果系统请你设置或解锁密钥环，请在它的窗口中完成。"));
    m_keeping.start(
        [passwords = m_passwords, chosen, password = password()](const std::atomic<bool>&) {
            return passwords->store(chosen.server, chosen.user, password);
        },
        this,
        [this](const sync::PasswordStore::Unavailable& unkept) {
            setBusy(false);
            if (unkept.isEmpty()) {
                m_kept = true;
                // The base version closes the dialog; this class's accept() would not, because
                // m_toldUnkept is still false.
                QDialog::accept();
                return;
            }
            m_toldUnkept = true;
            QString text = QStringLiteral("%1，密码没有保存：本次运行中使用你输入的密码，以后每次启动悦词坊后"
                                          "第一次同步时会再问一次。按“确定”保存其余设置。")
                               .arg(unkept.reason);
            if (!unkept.details.isEmpty())
                text += QStringLiteral("\n详细信息：%1").arg(unkept.details);
            m_result->setText(text);
        },
        [this](const QString& reason) {
            setBusy(false);
            // A task that failed outright counts like a store that refused: the next OK closes the
            // dialog.
            m_toldUnkept = true;
            m_result->setText(QStringLiteral("密码没有保存，本次运行中使用。\n详细信息：%1").arg(reason));
        });
}

// Every button is disabled, Cancel included, but the fields only become read-only, so their text
// stays legible while the learner answers the keyring's window.
void SyncSettingsDialog::setBusy(bool busy) {
    for (QAbstractButton* button : m_buttons->buttons())
        button->setEnabled(!busy);
    for (QLineEdit* edit : {m_server, m_folder, m_user, m_password})
        edit->setReadOnly(busy);
}

} // namespace kzw
