#pragma once

#include "common/backgroundtask.h"
#include "sync/davfolder.h"
#include "sync/passwordstore.h"
#include "sync/syncsettings.h"

#include <QDialog>

#include <memory>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kzw {

namespace net {
class HttpFetcher;
}
namespace sync {
class PasswordStore;
}

// "同步设置" (`frmsyncsettings`): the server's address, the folder on it, the user name and the
// password (or app password), and "测试连接", which checks them on a worker thread and names the
// step that failed. "确定" puts the password into the desktop's secret service on a worker thread:
// the window answers while the desktop asks the learner to make or unlock a keyring. Without a
// secret service the dialog says so before it closes: the password is then used for this run only.
class SyncSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    SyncSettingsDialog(const sync::SyncSettings& settings, const QString& password,
                       std::shared_ptr<net::HttpFetcher> fetcher,
                       std::shared_ptr<sync::PasswordStore> passwords, QString installId,
                       QWidget* parent = nullptr);
    ~SyncSettingsDialog() override;

    sync::SyncSettings settings() const;
    QString password() const;
    // What the last "测试连接" said (empty before one ended), or why the password was not kept.
    QString testResult() const;
    // Whether the secret service holds the password the dialog was accepted with.
    bool passwordKept() const { return m_kept; }

private:
    void testConnection();
    void accept() override;
    void reject() override;
    void keepPassword();
    void setBusy(bool busy);

    QLineEdit* m_server = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_test = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QLabel* m_result = nullptr;
    std::shared_ptr<net::HttpFetcher> m_fetcher;
    std::shared_ptr<sync::PasswordStore> m_passwords;
    QString m_installId;
    BackgroundTask<sync::DavResult> m_testing;
    BackgroundTask<sync::PasswordStore::Unavailable> m_keeping;
    bool m_kept = false;       // the secret service holds the password
    bool m_toldUnkept = false; // the learner was told it will not be kept, and may close now
};

} // namespace kzw
