#include "app/singleinstance.h"

#include "common/privatefolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The request's first word; a bare request ends right after it, one with a token goes on with a space.
const QByteArray RequestWord = SingleInstance::Request.chopped(1);
// The longest request: the word, a space, a token and the line's end.
const qsizetype LongestRequest = RequestWord.size() + 1 + SingleInstance::MaxTokenBytes + 1;
// A client that has not finished its request by then is dropped.
constexpr int IdleClientTimeoutMs = 2000;
// Clients heard at once; more are dropped at once, so a flood cannot hold the running copy.
constexpr int MaxClients = 16;
// How long a forwarding copy waits for one answer.
constexpr int AnswerTimeoutMs = 3000;

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The uid of the process at the other end of a local socket, or -1.
long peerUid(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return long(credentials.uid);
}

bool isOurs(QLocalSocket& socket) {
    return peerUid(socket.socketDescriptor()) == long(::geteuid());
}

// Lets the learner into a tree of folders again, so that it can be removed; links are not followed.
void openUpTree(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const auto entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            openUpTree(entry.filePath());
    }
}

// Moves whatever stands at `path` out of the way under a name of its own, then tries to remove it.
// Only ever used on what cannot be a running copy's lock (never a regular file), in the learner's
// private folder.
bool moveAside(const QString& path) {
    const QString aside =
        path +
        QStringLiteral(".stale-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(aside).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        openUpTree(aside);
        QDir(aside).removeRecursively();
    } else {
        ::unlink(QFile::encodeName(aside).constData());
    }
    return true;
}

// Opens the lock file, stepping past what stands in its way. -1 with errno set when that fails.
int openLockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a pipe or a device from holding the open; a regular file ignores it.
    constexpr int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::open(name.constData(), flags, 0600);
        struct stat info {};
        if (fd >= 0) {
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
                return fd;
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM) {
            // The learner's own lock file without the learner's rights (mode 000 or 0400): its mode
            // is given back. Never removed: another copy may hold a lock on it.
            if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_uid == ::geteuid()) {
                if (::chmod(name.constData(), 0600) != 0)
                    return -1;
                continue;
            }
            if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
                return -1;
        } else if (errno != EISDIR && errno != ELOOP && errno != ENXIO && errno != ENOTDIR) {
            return -1;
        }
        // Not a regular file (a folder, a link, a pipe, a socket, a device): a leftover, never a lock.
        if (!moveAside(path))
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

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

QString SingleInstance::lockPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::socketName() const {
    // One name per user and lock folder: a copy with another data folder is another program.
    const QFileInfo folder(m_folder);
    const QString where = folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(where), QCryptographicHash::Sha256);
    return QStringLiteral("%1-%2-%3")
        .arg(m_name)
        .arg(::geteuid())
        .arg(QString::fromLatin1(hash.toHex().left(16)));
}

bool SingleInstance::isValidToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > MaxTokenBytes)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

QByteArray SingleInstance::activationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(variable);
        if (!token.isEmpty())
            return isValidToken(token) ? token : QByteArray();
    }
    return {};
}

bool SingleInstance::tryLock() {
    const QString path = lockPath();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            m_error = QStringLiteral("无法打开锁文件 %1：%2").arg(path, systemReason());
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                m_error = QStringLiteral("无法锁定 %1：%2").arg(path, systemReason());
            ::close(fd);
            return false;
        }
        // The lock counts only while the path still names the file locked: whatever was moved aside
        // meanwhile is tried again.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) != 0 || ::lstat(QFile::encodeName(path).constData(), &named) != 0 ||
            locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        ::fchmod(fd, 0600);
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::write(fd, pid.constData(), size_t(pid.size())); // informative only
        }
        m_lockFd = fd;
        return true;
    }
    m_error = QStringLiteral("锁文件 %1 一再被替换").arg(path);
    return false;
}

SingleInstance::Role SingleInstance::claim(const QByteArray& token, int forwardTimeoutMs) {
    if (const QString problem = makePrivateFolder(m_folder); !problem.isEmpty()) {
        m_error = problem;
        return Role::Unsure;
    }
    m_error.clear();
    if (tryLock())
        return Role::Primary;
    if (!m_error.isEmpty())
        return Role::Unsure;
    return forward(token, forwardTimeoutMs);
}

SingleInstance::Forwarding SingleInstance::forwardOnce(const QByteArray& request) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(200))
        return Forwarding::NoAnswer;
    // Whoever holds the name must be this user: nothing, the token included, goes to anyone else.
    if (!isOurs(socket))
        return Forwarding::Refused;
    socket.write(request);
    socket.flush();
    QByteArray answer;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (answer.size() < Acknowledgement.size() &&
           socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        answer += socket.readAll();
    return answer.startsWith(Acknowledgement) ? Forwarding::Acknowledged : Forwarding::NoAnswer;
}

SingleInstance::Role SingleInstance::forward(const QByteArray& token, int timeoutMs) {
    const QByteArray request = isValidToken(token) ? RequestWord + ' ' + token + '\n' : Request;
    // The owner may still be starting and not listen yet, may be busy with other clients, or may
    // just have died: keep trying all three.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        switch (forwardOnce(request)) {
        case Forwarding::Acknowledged:
            return Role::Forwarded;
        case Forwarding::Refused:
            m_error = QStringLiteral("另一个用户的程序占用了通信名称 %1").arg(socketName());
            return Role::Unreachable;
        case Forwarding::NoAnswer:
            break;
        }
        if (tryLock())
            return Role::Primary; // the owner is gone; this copy runs instead
        if (!m_error.isEmpty())
            return Role::Unsure;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("正在运行的悦词坊没有回应");
    return Role::Unreachable;
}

bool SingleInstance::listen() {
    if (m_lockFd < 0) {
        m_error = QStringLiteral("listen() needs the lock");
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(socketName())) {
        m_error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const int clients = int(m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size());
        if (!isOurs(*socket) || clients > MaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt stops reading from the system once this much waits: a request is never longer.
        socket->setReadBufferSize(LongestRequest);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(IdleClientTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    if (socket->property("answered").toBool())
        return;
    const QByteArray earlier = socket->property("received").toByteArray();
    const QByteArray received = earlier + socket->read(LongestRequest - earlier.size());
    const RequestRead request = readRequest(received);
    switch (request.kind) {
    case RequestRead::Kind::Incomplete:
        socket->setProperty("received", received);
        return; // the rest is still on its way
    case RequestRead::Kind::Refused:
        socket->abort();
        return;
    case RequestRead::Kind::Restore:
        answer(socket, request.token);
        return;
    }
}

SingleInstance::RequestRead SingleInstance::readRequest(const QByteArray& received) {
    // Anything that does not begin like a request changes nothing.
    const qsizetype compared = qMin(received.size(), RequestWord.size());
    if (received.left(compared) != RequestWord.left(compared))
        return {RequestRead::Kind::Refused, {}};
    const qsizetype end = received.indexOf('\n');
    if (received.size() <= RequestWord.size() || (end < 0 && received.size() < LongestRequest))
        return {RequestRead::Kind::Incomplete, {}};
    const char after = received.at(RequestWord.size());
    if ((after != '\n' && after != ' ') || (end >= 0 && end != received.size() - 1))
        return {RequestRead::Kind::Refused, {}}; // another word, or more after the request
    // A request whose token is unusable (too long, not printable) still counts, without the token.
    const QByteArray token = after == ' ' && end >= 0
                                 ? received.mid(RequestWord.size() + 1, end - RequestWord.size() - 1)
                                 : QByteArray();
    return {RequestRead::Kind::Restore, isValidToken(token) ? token : QByteArray()};
}

void SingleInstance::answer(QLocalSocket* socket, const QByteArray& token) {
    socket->setProperty("answered", true);
    socket->write(Acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit restoreRequested(token);
}

} // namespace kzw::app
