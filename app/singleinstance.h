#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace kzw::app {

// Makes exactly one copy of the program the running one per user.
//
// Who runs is decided by an advisory kernel lock (flock) on a file in the learner's private data
// folder (see makePrivateFolder): a folder in the learner's home that no other account can make,
// fill or swap, whatever $XDG_RUNTIME_DIR says. The kernel drops the lock when its owner ends in any
// way, so a lock is in force exactly while its owner lives, whatever the file holds. What stands in
// the way at the lock's path is the learner's own and is stepped past: a lock file the learner may
// not open is given back its mode, anything else (a folder, a link, a pipe) is moved aside.
//
// The running copy listens on a socket in the abstract namespace, named after the user and the
// lock's folder: no file is left behind, and both ends check that the other is the same user
// (SO_PEERCRED), so another account squatting the name learns nothing and changes nothing. A later
// copy sends the request to come forward, with the desktop's activation token when it has one, and
// ends.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,     // this copy runs
        Forwarded,   // another copy runs and was asked to come forward
        Unreachable, // another copy runs (it holds the lock) but could not be asked
        Unsure       // the lock could not be taken or checked: whether a copy runs is unknown
    };

    // The request a forwarding copy sends: the bare line, or the line with " <token>" before its end.
    static const QByteArray Request;
    // The running copy's acknowledgement.
    static const QByteArray Acknowledgement;
    // The longest token a request may carry; a token is printable ASCII without spaces.
    static constexpr int MaxTokenBytes = 512;

    // `folder`: where the lock lives (made private when missing). `name`: the lock's and the
    // socket's name.
    explicit SingleInstance(QString folder, QString name = QStringLiteral("kzw-yueci"),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or, when another copy holds it, forwards the request with `token` (see
    // activationToken()). Needs no application object.
    Role claim(const QByteArray& token = {}, int forwardTimeoutMs = 10000);
    // For the running copy: listens for requests. Needs the application's event loop to deliver them.
    bool listen();

    QString lockPath() const;
    // The abstract socket's name (without the leading NUL).
    QString socketName() const;
    QString errorString() const { return m_error; }

    // The token the desktop handed this start to prove that the learner asked for it:
    // $XDG_ACTIVATION_TOKEN (Wayland), else $DESKTOP_STARTUP_ID (X11, and launchers that set only
    // that one). Empty when neither is set or the value is not a valid token.
    static QByteArray activationToken();
    // Whether `token` may travel: 1 to MaxTokenBytes printable ASCII characters, no space.
    static bool isValidToken(const QByteArray& token);

    // What a client's bytes so far make of a request: more to wait for, something that is no
    // request (the client is dropped), or a request to come forward with its token (empty when it
    // had none or an unusable one).
    struct RequestRead {
        enum class Kind { Incomplete, Refused, Restore };
        Kind kind = Kind::Incomplete;
        QByteArray token;
    };
    static RequestRead readRequest(const QByteArray& received);

signals:
    // The running copy was asked to come forward; `token` is the later start's activation token,
    // empty when it sent none (or an unusable one).
    void restoreRequested(const QByteArray& token);

private:
    enum class Forwarding { Acknowledged, Refused, NoAnswer };
    bool tryLock();
    Forwarding forwardOnce(const QByteArray& request);
    Role forward(const QByteArray& token, int timeoutMs);
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& token);

    QString m_folder;
    QString m_name;
    QString m_error;
    int m_lockFd = -1; // open and locked while this copy is the running one
    QLocalServer* m_server = nullptr;
};

} // namespace kzw::app
