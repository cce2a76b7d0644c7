#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kzw::app {

const QByteArray SingleInstance::Request = QByteArrayLiteral("KZW-RESTOREAPP\n");
const QByteArray SingleInstance::Acknowledgement = QByteArrayLiteral("OK\n");

namespace {

constexpr int IdleClientTimeoutMs = 2000;

// A folder of ours that nobody else can enter or swap for a link.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The uid of the process at the other end of a local socket, or -1.
long peerUid(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return long(credentials.uid);
}

} // namespace

QString privateRuntimeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(xdg))
        return xdg;
    const QString fallback = QDir::tempPath() + QStringLiteral("/kzw-runtime-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return isPrivateFolder(fallback) ? fallback : QString();
}

SingleInstance::SingleInstance(QString folder, QString name, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_name(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"); }

QString SingleInstance::socketPath() const {
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim(int forwardTimeoutMs) {
    if (m_folder.isEmpty() || !isPrivateFolder(m_folder)) {
        m_error = QStringLiteral("no private runtime folder for the single-instance lock");
        return Role::Failed;
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a lock whose owner no longer runs is replaced.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Role::Primary;
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = QStringLiteral("cannot take the lock %1").arg(lockPath());
        return Role::Failed;
    }
    return forward(forwardTimeoutMs) ? Role::Forwarded : (m_lock->isLocked() ? Role::Primary : Role::Forwarded);
}

bool SingleInstance::forward(int timeoutMs) {
    // The owner may still be starting and not listen yet, or may just have died: keep trying both.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(200)) {
            socket.write(Request);
            socket.flush();
            QByteArray answer;
            while (answer.size() < Acknowledgement.size() && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            return answer.startsWith(Acknowledgement);
        }
        if (m_lock->tryLock(0))
            return false; // the owner is gone; this copy runs instead
        QThread::msleep(50);
    }
    return false;
}

bool SingleInstance::listen() {
    if (!m_lock || !m_lock->isLocked()) {
        m_error = QStringLiteral("listen() needs the lock");
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock proves that a socket file left here belongs to a copy that is gone.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket->socketDescriptor()) != long(::geteuid())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A client that never finishes its request is dropped.
        QTimer::singleShot(IdleClientTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    if (received.size() < Request.size() && Request.startsWith(received)) {
        socket->setProperty("received", received);
        return;
    }
    if (received == Request) {
        socket->write(Acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        emit restoreRequested();
        return;
    }
    socket->abort(); // anything else changes nothing
}

} // namespace kzw::app
