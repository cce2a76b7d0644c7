#pragma once

#include <QString>

#include <vector>

namespace kzw {
class BookShelf;
}

namespace kzw::backup {

// One of the learner's files a backup holds, or would hold once it exists.
struct LearnerFile {
    QString name;         // its name in a backup: its path below the learner's data folder ("books/gk.cfg")
    QString path;         // where it is, and where a restore puts it back
    bool store = false;   // an SQLite store, copied through the engine's online backup
    bool shipped = false; // a store of the program's used in place: never removed by a restore
};

// The names every backup gives the history and the own book.
inline const QString HistoryName = QStringLiteral("progress.db");
inline const QString OwnBookName = QStringLiteral("mine.cfg");

// The learner's files beside the history at `historyPath`: the history, the own book, every book's
// levels (see BookShelf::learnerFile), books.ini, learning.ini and sync.ini, whether each is there
// yet or not.
std::vector<LearnerFile> learnerFiles(const BookShelf& shelf, const QString& historyPath);

} // namespace kzw::backup
