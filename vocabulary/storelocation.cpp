#include "vocabulary/storelocation.h"

#include "vocabulary/durablefile.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kzw {

namespace {

QString copyFailure(const QString& target, const QString& detail) {
    return QStringLiteral("无法在 %1 建立个人词库：%2").arg(target, detail);
}

// Copies `source` to `target` through `target` + ".copying", flushed, then renamed into place.
void copyWhole(const QString& source, const QString& target) {
    const QString partial = target + QStringLiteral(".copying");
    try {
        copyDurably(source, partial);
        renameDurably(partial, target);
    } catch (const StoreError& error) {
        QFile::remove(partial);
        throw StoreError(copyFailure(target, error.message()));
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
