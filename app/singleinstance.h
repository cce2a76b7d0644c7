#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace kzw::app {

// A folder only this user can enter: $XDG_RUNTIME_DIR when it is a private folder of this user,
// otherwise <temp>/kzw-runtime-<uid>, created with mode 0700. Empty when neither is usable.
QString privateRuntimeFolder();

// Makes exactly one copy of the program the running one per user.
//
// A per-user lock decides who runs, however close together the starts are: an advisory kernel lock
// (flock) on a file in the private folder. The kernel drops it when its owner ends in any way, so a
// lock is in force exactly while its owner lives, whatever the file holds: an empty or garbled file
// left by a killed copy locks nobody out. Something other than a file at the lock's path (a folder,
// say) is replaced. The running copy listens on a local socket in the same folder; a later copy
// sends it the request to come forward and ends.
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

    explicit SingleInstance(QString folder, QString name = QStringLiteral("kzw-yueci"),
                            QObject* parent = nullptr);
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
    // Takes the lock if nobody holds it; false when another copy does or on an error (see m_error).
    bool tryLock();

    int m_lockFd = -1; // open and locked while this copy is the running one
    QLocalServer* m_server = nullptr;
};

} // namespace kzw::app
