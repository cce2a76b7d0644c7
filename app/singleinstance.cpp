#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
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

// Removes whatever stands at `path` that is not a plain file (a folder, a link, a pipe): the lock
// and the socket are ours to make there, and the folder is private.
void clearNonFile(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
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
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock; the file stays for the next copy
}

namespace {

// Opens the lock file, replacing whatever non-file stands at its path (a folder, a pipe, a socket,
// a device, a link): the runtime folder is private, so that is a leftover, never another copy's lock.
// O_NONBLOCK keeps a pipe or a device from holding the open; a regular file ignores it.
int openLockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    constexpr int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    clearNonFile(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), flags, 0600);
        if (fd < 0 && errno != EISDIR && errno != ELOOP && errno != ENXIO)
            return -1;
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            return fd;
        if (fd >= 0)
            ::close(fd);
        clearNonFile(path); // something else appeared between the check and the open
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool SingleInstance::tryLock() {
    const int fd = openLockFile(lockPath());
    if (fd < 0) {
        m_error = QStringLiteral("cannot open the lock %1: %2")
                      .arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            m_error = QStringLiteral("cannot take the lock %1: %2")
                          .arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    // Ours now: private, and naming its owner for whoever looks.
    ::fchmod(fd, 0600);
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(fd, pid.constData(), size_t(pid.size())); // informative only
    }
    m_lockFd = fd;
    return true;
}

QString SingleInstance::lockPath() const {
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const {
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim(int forwardTimeoutMs) {
    if (m_folder.isEmpty() || !isPrivateFolder(m_folder)) {
        m_error = QStringLiteral("no private runtime folder for the single-instance lock");
        return Role::Failed;
    }
    m_error.clear();
    if (tryLock())
        return Role::Primary;
    if (!m_error.isEmpty())
        return Role::Failed;
    return forward(forwardTimeoutMs) ? Role::Forwarded : (m_lockFd >= 0 ? Role::Primary : Role::Forwarded);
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
            while (answer.size() < Acknowledgement.size() &&
                   socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            return answer.startsWith(Acknowledgement);
        }
        if (tryLock())
            return false; // the owner is gone; this copy runs instead
        QThread::msleep(50);
    }
    return false;
}

bool SingleInstance::listen() {
    if (m_lockFd < 0) {
        m_error = QStringLiteral("listen() needs the lock");
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock proves that whatever stands at the socket's path belongs to no running copy.
    clearNonFile(socketPath());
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
