/*
 * Keeps the study settings in an INI file that sits in the same folder as the progress history.
 * Loading judges each value by itself, so one bad entry doesn't cost the others, while saving
 * reports failure by throwing.
 */
#include "learning/learningsettings.h"

#include "common/privatefolder.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <limits>
#include <optional>

namespace kzw {

namespace {
const QString NewPerDayKey = QStringLiteral("newPerDay");
const QString LinesAtLastFitKey = QStringLiteral("linesAtLastFit");
const QString ReviewLimitKey = QStringLiteral("reviewLimit");
}

QString LearningSettings::pathFor(const QString& progressPath) {
    return QFileInfo(progressPath).dir().filePath(QStringLiteral("learning.ini"));
}

LearningSettings LearningSettings::load(const QString& path) {
    LearningSettings settings;
    const QSettings file(path, QSettings::IniFormat);
    // A number within [low, high] under `key`, or none.
    const auto stored = [&file](const QString& key, qint64 low, qint64 high) -> std::optional<qint64> {
        bool ok = false;
        // Text that isn't a number, such as "abc", clears ok, and a newPerDay of 501 fails the
        // range. Either way the caller's fallback applies.
        const qint64 value = file.value(key).toLongLong(&ok);
        return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
    };
    settings.newPerDay = int(stored(NewPerDayKey, 0, MaxNewPerDay).value_or(settings.newPerDay));
    settings.reviewLimit = int(stored(ReviewLimitKey, 0, MaxReviewLimit).value_or(0));
    settings.linesAtLastFit = stored(LinesAtLastFitKey, 0, std::numeric_limits<qint64>::max()).value_or(0);
    return settings;
}

void LearningSettings::save(const QString& path) const {
    // An empty string means the folder is ready; other text becomes the exception's message before
    // the file is opened.
    if (const QString problem = makePrivateFolder(QFileInfo(path).absolutePath()); !problem.isEmpty())
        throw StoreError(problem);
    QSettings file(path, QSettings::IniFormat);
    file.setValue(NewPerDayKey, newPerDay);
    file.setValue(LinesAtLastFitKey, linesAtLastFit);
    file.setValue(ReviewLimitKey, reviewLimit);
    // setValue changes the settings in memory. Without sync here, status() could not yet report a
    // failed write.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法保存学习设置 %1").arg(path));
}

} // namespace kzw
