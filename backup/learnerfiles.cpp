/*
 * Lists what a backup copies and a restore puts back, the history first, then the books' stores,
 * then the settings files; nothing here checks that a file exists.
 */
#include "backup/learnerfiles.h"

#include "vocabulary/books.h"
#include "vocabulary/bookshelf.h"

#include <QDir>
#include <QFileInfo>

namespace kzw::backup {

std::vector<LearnerFile> learnerFiles(const BookShelf& shelf, const QString& historyPath) {
    const QDir data = QFileInfo(historyPath).absoluteDir();
    // The closing slash keeps a sibling folder out: a file under "/opt/app2/" does not start with
    // "/opt/app/".
    const QString programFolder = QDir(shelf.programFolder()).absolutePath() + QLatin1Char('/');
    std::vector<LearnerFile> files{{HistoryName, QFileInfo(historyPath).absoluteFilePath(), true}};
    for (const Book& book : books()) {
        const QString path = QFileInfo(shelf.learnerFile(book)).absoluteFilePath();
        files.push_back({book.own ? OwnBookName : book.file, path, true, path.startsWith(programFolder)});
    }
    for (const char* settings : {"books.ini", "learning.ini", "sync.ini"}) {
        const QString name = QString::fromLatin1(settings);
        files.push_back({name, data.filePath(name)});
    }
    return files;
}

} // namespace kzw::backup
