#include "learning/learningsettings.h"

#include "common/privatefolder.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kzw {

namespace {
const QString NewPerDayKey = QStringLiteral("newPerDay");
const QString LinesAtLastFitKey = QStringLiteral("linesAtLastFit");
}

QString LearningSettings::pathFor(const QString& progressPath) {
    return QFileInfo(progressPath).dir().filePath(QStringLiteral("learning.ini"));
}

LearningSettings LearningSettings::load(const QString& path) {
    LearningSettings settings;
    bool ok = false;
    const int stored = QSettings(path, QSettings::IniFormat).value(NewPerDayKey).toInt(&ok);
    if (ok && stored >= 0 && stored <= MaxNewPerDay)
        settings.newPerDay = stored;
    const qint64 lines = QSettings(path, QSettings::IniFormat).value(LinesAtLastFitKey).toLongLong(&ok);
    if (ok && lines >= 0)
        settings.linesAtLastFit = lines;
    return settings;
}

void LearningSettings::save(const QString& path) const {
    if (const QString problem = makePrivateFolder(QFileInfo(path).absolutePath()); !problem.isEmpty())
        throw StoreError(problem);
    QSettings file(path, QSettings::IniFormat);
    file.setValue(NewPerDayKey, newPerDay);
    file.setValue(LinesAtLastFitKey, linesAtLastFit);
    file.sync();
    if (file.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法保存学习设置 %1").arg(path));
}

} // namespace kzw
