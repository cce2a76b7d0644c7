/*
 * Puts a downloaded file in the place of a program and computes file digests. The download gets
 * its permissions and is flushed before the program's name is touched, so the rename is the one
 * step that changes what runs. Up to and including the rename, a failure removes the download and
 * returns the reason. installUpdate computes no digest itself: it relies on its caller to have
 * verified the download.
 */
#include "update/installer.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kzw::update {

namespace {

QString systemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// Makes a rename in the folder durable.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over, since the rename has already taken place.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QByteArray fileSha256(const QString& path) {
    QFile file(path);
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 16);
        // An empty block alone does not tell a failed read from the end of the file, so the error
        // state decides. An empty file still gives a full digest.
        if (block.isEmpty() && file.error() != QFile::NoError)
            return {};
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                                  quint64(block.size()));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QString installUpdate(const QString& downloaded, const QString& program) {
    const QByteArray source = QFile::encodeName(downloaded);
    const QByteArray target = QFile::encodeName(program);
    const QByteArray backup = target + ".old";
    const auto failed = [&](const QString& why) {
        ::unlink(source.constData());
        return why;
    };

    struct stat programInfo {};
    if (::stat(target.constData(), &programInfo) != 0)
        return failed(systemError(QStringLiteral("cannot read the program %1").arg(program)));
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(systemError(QStringLiteral("cannot open the download")));
    // The mask drops the file type and keeps the permission and set-id bits: 0100755 becomes 0755.
    const bool ready = ::fchmod(fd, programInfo.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ready)
        return failed(systemError(QStringLiteral("cannot prepare the download")));

    // The old program stays reachable until the new one has taken its name.
    ::unlink(backup.constData());
    // link() refuses an existing name, hence the unlink before it. The backup is optional, and the
    // update goes on without one.
    const bool backedUp = ::link(target.constData(), backup.constData()) == 0;
    if (::rename(source.constData(), target.constData()) != 0) {
        // The text is made before the clean-up, because unlink() can overwrite errno.
        const QString why = systemError(QStringLiteral("cannot replace the program %1").arg(program));
        if (backedUp)
            ::unlink(backup.constData());
        return failed(why);
    }
    syncFolder(QFileInfo(program).absolutePath());
    if (backedUp)
        ::unlink(backup.constData());
    return QString();
}

} // namespace kzw::update
