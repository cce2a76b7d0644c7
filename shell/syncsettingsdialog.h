#pragma once

#include "common/backgroundtask.h"
#include "sync/davfolder.h"
#include "sync/syncsettings.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kzw {

namespace net {
class HttpFetcher;
}

// "同步设置" (`frmsyncsettings`): the server's address, the folder on it, the user name and the
// password (or app password), and "测试连接", which checks them on a worker thread and names the
// step that failed.
class SyncSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    SyncSettingsDialog(const sync::SyncSettings& settings, const QString& password,
                       std::shared_ptr<net::HttpFetcher> fetcher, QString installId,
                       QWidget* parent = nullptr);
    ~SyncSettingsDialog() override;

    sync::SyncSettings settings() const;
    QString password() const;
    // What the last "测试连接" said (empty before one ended).
    QString testResult() const;

private:
    void testConnection();
    void accept() override;

    QLineEdit* m_server = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
    std::shared_ptr<net::HttpFetcher> m_fetcher;
    QString m_installId;
    BackgroundTask<sync::DavResult> m_testing;
};

} // namespace kzw
