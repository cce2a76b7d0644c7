/*
 * Locates the learner's data folder and makes a given folder private to its user.
 * makePrivateFolder() creates parents and folder, then checks what is really at the path: kind,
 * owner and, last, mode. The first failing step returns its reason.
 */
#include "common/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace kzw {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString learnerDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kzw"));
}

QString makePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return QStringLiteral("无法创建文件夹 %1").arg(parent);
    // Creating with 0700 leaves no moment when others could enter. EEXIST is no failure, because
    // the checks below judge whatever already exists.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("无法创建文件夹 %1：%2").arg(path, systemReason(errno));
    // A link the learner made to a folder elsewhere is followed: what counts is the folder itself.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return QStringLiteral("无法使用文件夹 %1：%2").arg(path, systemReason(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 不是文件夹").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("文件夹 %1 属于另一个用户").arg(path);
    // The mask includes the setuid, setgid and sticky bits, so 0755 and 02700 both lead to chmod,
    // while 0700 skips it.
    if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return QStringLiteral("无法设置文件夹 %1 的权限：%2").arg(path, systemReason(errno));
    return {};
}

} // namespace kzw
