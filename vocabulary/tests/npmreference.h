#pragma once

// Running a reference implementation from a pinned npm package in the memory model's tests: the
// tarball fetched and checked like the vocabulary data (scripts/fetch-npm.sh), unpacked in the
// build tree's cache, run by Node.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kzw::test {

// Runs `program` and returns what it printed; throws with its error output when it fails.
inline QString runReference(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment = {}) {
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(qPrintable(QStringLiteral("%1 cannot be started (is it installed?)").arg(program)));
    process.waitForFinished(240'000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(qPrintable(QStringLiteral("%1 %2 failed:\n%3")
                                                .arg(program, arguments.join(u' '),
                                                     QString::fromUtf8(process.readAllStandardError()))));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The package a lock file in data/ records, unpacked: the folder holding its files.
inline QString referencePackage(const QString& lockFile) {
    const QString cache = QDir(QStringLiteral(KZW_BIN_DIR)).absoluteFilePath(QStringLiteral("../npm-cache"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KZW_CACHE_DIR"), cache);
    const QString tarball = runReference(QStringLiteral("bash"),
                                         {QStringLiteral(KZW_SOURCE_DIR "/scripts/fetch-npm.sh"),
                                          QStringLiteral(KZW_SOURCE_DIR "/data/") + lockFile},
                                         environment)
                                .trimmed();
    const QString folder = QFileInfo(tarball).absolutePath();
    runReference(QStringLiteral("tar"),
                 {QStringLiteral("-xzf"), tarball, QStringLiteral("-C"), folder, QStringLiteral("--no-same-owner")});
    return QDir(folder).filePath(QStringLiteral("package"));
}

} // namespace kzw::test
