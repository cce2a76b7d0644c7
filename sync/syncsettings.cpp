#include "sync/syncsettings.h"

#include "sync/davfolder.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace kzw::sync {

namespace {

bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_\\-][A-Za-z0-9_.\\-]{0,63}$"));
    return plain.match(name).hasMatch() && name != QLatin1String("..");
}

} // namespace

QString SyncSettings::folderAddress() const {
    QString address = server.trimmed();
    if (!address.endsWith(u'/'))
        address += u'/';
    return address + folder + u'/';
}

QString SyncSettings::problem() const {
    if (server.trimmed().isEmpty())
        return QStringLiteral("请填写服务器地址");
    if (user.isEmpty())
        return QStringLiteral("请填写用户名");
    if (!isPlainName(folder))
        return QStringLiteral("同步目录只能是一个名字（字母、数字、点、横线或下划线），不能含有“/”");
    return addressProblem(folderAddress());
}

QString SyncSettings::pathFor(const QString& progressPath) {
    return QFileInfo(progressPath).absoluteDir().filePath(QStringLiteral("sync.ini"));
}

SyncSettings SyncSettings::load(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    SyncSettings settings;
    settings.server = file.value(QStringLiteral("sync/server")).toString();
    settings.folder = file.value(QStringLiteral("sync/folder"), settings.folder).toString();
    settings.user = file.value(QStringLiteral("sync/user")).toString();
    return settings;
}

void SyncSettings::save(const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("sync/server"), server.trimmed());
    file.setValue(QStringLiteral("sync/folder"), folder);
    file.setValue(QStringLiteral("sync/user"), user);
    file.sync();
    if (file.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法保存同步设置：%1").arg(path));
}

} // namespace kzw::sync
