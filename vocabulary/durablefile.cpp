/*
 * Writes, copies and renames files so that their data has gone through fsync before the call
 * returns, and turns failures into StoreError. New content takes one path: the target is opened
 * truncated and limited to its owner, filled, flushed and closed, and any exception on the way
 * removes it. A file's name lives in its folder, which only syncFolder flushes; renameDurably
 * calls it, while writeDurably and copyDurably leave that step to their caller.
 */
#include "vocabulary/durablefile.h"

#include "vocabulary/storeerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kzw {

namespace {

[[noreturn]] void fail(const QString& path, const QString& detail) {
    throw StoreError(QStringLiteral("无法写入 %1：%2").arg(path, detail));
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void flush(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        fail(path, systemError());
    const bool synced = ::fsync(fd) == 0;
    // The error text is taken before close, which may overwrite errno.
    const QString detail = synced ? QString() : systemError();
    ::close(fd);
    if (!synced)
        fail(path, detail);
}

void writeAll(QFile& to, const char* data, qint64 size) {
    if (to.write(data, size) != size)
        fail(to.fileName(), to.errorString());
}

void finish(QFile& to) {
    // QFile keeps its own buffer, and fsync covers only what the kernel already has, so the buffer
    // must be emptied first.
    if (!to.flush() || ::fsync(to.handle()) != 0)
        fail(to.fileName(), to.errorString());
    to.close();
}

bool openPrivate(QFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Runs `write` on `file`; a failure removes what was written of it.
template <typename Write> void wholeOrNothing(QFile& file, Write write) {
    try {
        write();
    } catch (...) {
        file.close();
        QFile::remove(file.fileName());
        throw;
    }
}

void writeDurably(const QString& path, const QByteArray& content) {
    QFile to(path);
    wholeOrNothing(to, [&] {
        if (!openPrivate(to))
            fail(path, to.errorString());
        writeAll(to, content.constData(), content.size());
        finish(to);
    });
}

void copyDurably(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("无法读取 %1：%2").arg(source, from.errorString()));
    QFile to(target);
    wholeOrNothing(to, [&] {
        if (!openPrivate(to))
            fail(target, to.errorString());
        QByteArray block(1 << 16, Qt::Uninitialized);
        for (qint64 read; (read = from.read(block.data(), block.size())) > 0;)
            writeAll(to, block.constData(), read);
        // read gives 0 at the end and -1 on an error, and both end the loop. This check keeps a
        // copy cut short by a read error from passing as complete.
        if (from.error() != QFileDevice::NoError)
            throw StoreError(QStringLiteral("无法读取 %1：%2").arg(source, from.errorString()));
        finish(to);
    });
}

void syncFile(const QString& path) {
    flush(path, O_RDONLY);
}

void syncFolder(const QString& path) {
    flush(path, O_RDONLY | O_DIRECTORY);
}

void renameDurably(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(to, systemError());
    syncFolder(QFileInfo(to).absolutePath());
}

} // namespace kzw
