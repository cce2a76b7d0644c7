#include "vocabulary/storelocation.h"

#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kzw {

namespace {

QString copyFailure(const QString& target, const QString& detail) {
    return QStringLiteral("无法在 %1 建立个人词库：%2").arg(target, detail);
}

// Copies `source` to `target` through `target` + ".copying", synced, then renamed into place.
void copyWhole(const QString& source, const QString& target) {
    const QString partial = target + QStringLiteral(".copying");
    QFile from(source);
    QFile to(partial);
    const auto fail = [&](const QString& detail) {
        to.close();
        QFile::remove(partial);
        throw StoreError(copyFailure(target, detail));
    };
    if (!from.open(QIODevice::ReadOnly))
        fail(from.errorString());
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(to.errorString());
    // The learner's levels are the learner's own.
    to.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 read; (read = from.read(block.data(), block.size())) > 0;) {
        if (to.write(block.constData(), read) != read)
            fail(to.errorString());
    }
    if (from.error() != QFileDevice::NoError)
        fail(from.errorString());
    if (!to.flush() || ::fsync(to.handle()) != 0)
        fail(to.errorString());
    to.close();
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Whether the shipped store is opened where it lies: when it is missing (opening it reports that,
// with its own message), or when the learner may write it and the program is no installed package
// (whose mark lies beside the program: its files stay as shipped, even for an administrator).
bool usedInPlace(const QString& programFolder, const QString& shipped) {
    const bool packaged = QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("packaged")));
    return !QFileInfo::exists(shipped) || (!packaged && storeIsWritable(shipped));
}

} // namespace

QString existingLearnerStore(const QString& programFolder, const QString& file, const QString& dataFolder) {
    const QString shipped = QDir(programFolder).filePath(file);
    const QString own = QDir(dataFolder).filePath(file);
    return usedInPlace(programFolder, shipped) || !QFileInfo::exists(own) ? shipped : own;
}

QString learnerStorePath(const QString& programFolder, const QString& file, const QString& dataFolder) {
    const QString shipped = QDir(programFolder).filePath(file);
    return usedInPlace(programFolder, shipped) ? shipped : QDir(dataFolder).filePath(file);
}

QString learnerStore(const QString& programFolder, const QString& file, const QString& dataFolder) {
    const QString shipped = QDir(programFolder).filePath(file);
    const QString own = learnerStorePath(programFolder, file, dataFolder);
    if (own == shipped || QFileInfo::exists(own))
        return own;
    for (const QString& folder : {dataFolder, QFileInfo(own).absolutePath()}) {
        if (const QString problem = makePrivateFolder(folder); !problem.isEmpty())
            throw StoreError(copyFailure(own, problem));
    }
    copyWhole(shipped, own);
    return own;
}

QString learnerVocabulary(const QString& programFolder, const QString& dataFolder) {
    return learnerStore(programFolder, QStringLiteral("wd.cfg"), dataFolder);
}

} // namespace kzw
