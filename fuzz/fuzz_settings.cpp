// The learner's own settings files, as a damaged or hand-edited file may hold them: learning.ini
// (the study settings and the plans), sync.ini and books.ini.
#include "learning/learningsettings.h"
#include "learning/studyplan.h"
#include "sync/syncsettings.h"
#include "vocabulary/books.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Writes the input to one settings.ini in a temporary folder kept across runs, then passes that
// file to the loaders in turn. It traps when the new-word or review limit is out of range, or when
// a loaded plan has no minutes per day.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    {
        // The inner scope closes the file, and so flushes it, before the loaders open the same
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const kzw::LearningSettings learning = kzw::LearningSettings::load(path);
    if (learning.newPerDay < 0 || learning.newPerDay > kzw::LearningSettings::MaxNewPerDay || learning.reviewLimit < 0)
        __builtin_trap();
    if (const auto plan = kzw::StudyPlan::load(path, QStringLiteral("ky")); plan && plan->minutesPerDay <= 0)
        __builtin_trap();
    const kzw::sync::SyncSettings sync = kzw::sync::SyncSettings::load(path);
    (void)sync.problem();
    // QFile::copy does not overwrite, so the previous run's books.ini must go first or its bytes
    // would be read again.
    QFile::remove(folder.filePath(QStringLiteral("books.ini")));
    QFile::copy(path, folder.filePath(QStringLiteral("books.ini")));
    const kzw::BookMarks marks(folder.path());
    (void)marks.chosen();
    (void)marks.seenLine(QStringLiteral("gre"));
    (void)kzw::chosenBook(folder.path());
    return 0;
}
