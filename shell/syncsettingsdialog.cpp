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
                                       std::shared_ptr<net::HttpFetcher> fetcher, QString installId,
                                       QWidget* parent)
    : QDialog(parent)
    , m_fetcher(std::move(fetcher))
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
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsyncbuttons"));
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

QString SyncSettingsDialog::password() const {
    return m_password->text();
}

QString SyncSettingsDialog::testResult() const {
    return m_result->text();
}

void SyncSettingsDialog::testConnection() {
    const sync::SyncSettings chosen = settings();
    if (const QString problem = chosen.problem(); !problem.isEmpty()) {
        m_result->setText(problem);
        return;
    }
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
            m_result->setText(result.ok() ? QStringLiteral("连接成功：可以在这个目录中同步")
                                          : result.message);
        },
        [this](const QString& reason) {
            m_test->setEnabled(true);
            m_result->setText(reason);
        });
}

void SyncSettingsDialog::accept() {
    const sync::SyncSettings chosen = settings();
    // Empty settings turn the sync off; anything else must be usable.
    if (!chosen.server.isEmpty() || !chosen.user.isEmpty()) {
        if (const QString problem = chosen.problem(); !problem.isEmpty()) {
            m_result->setText(problem);
            return;
        }
    }
    QDialog::accept();
}

} // namespace kzw
