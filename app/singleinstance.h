#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace kzw::app {

// A folder only this user can enter: $XDG_RUNTIME_DIR when it is a private folder of this user,
// otherwise <temp>/kzw-runtime-<uid>, created with mode 0700. Empty when neither is usable.
QString privateRuntimeFolder();

// Makes exactly one copy of the program the running one per user.
//
// A per-user lock file decides who runs, however close together the starts are. The running copy
// listens on a local socket in the same private folder; a later copy sends it the request to come
// forward and ends. A lock or socket left by a killed copy is detected and replaced; neither is ever
// removed while its owner lives.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this copy runs
        Forwarded, // another copy runs; it was asked to come forward (or did not answer in time)
        Failed     // the lock could not be taken or checked at all
    };

    // The request a forwarding copy sends, and the running copy's acknowledgement.
    static const QByteArray Request;
    static const QByteArray Acknowledgement;

    explicit SingleInstance(QString folder, QString name = QStringLiteral("kzw-yueci"), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or forwards the request. Needs no application object.
    Role claim(int forwardTimeoutMs = 10000);
    // For the running copy: listens for requests. Needs the application's event loop to deliver them.
    bool listen();

    QString lockPath() const;
    QString socketPath() const;
    QString errorString() const { return m_error; }

signals:
    // The running copy was asked to come forward.
    void restoreRequested();

private:
    bool forward(int timeoutMs);
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString m_folder;
    QString m_name;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kzw::app
