#pragma once

#include "vocabulary/books.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
}
class ProgressLog;

// One book as the book menu shows it: its size and how far the learner is in it.
struct BookSummary {
    Book book;
    bool available = false; // its store is there (the learner's own book always is)
    int words = 0;
    int answered = 0; // words with a schedule, answered in any book
    int onLevel = 0;  // words on one of the three levels
};

// The word books and the one open among them: its connection, opening and switching, the marks of
// how far each book's levels are up to the history, and the books' summaries.
//
// A word's level is the same in every book: a book's levels are brought up to the history (the
// lines written since it was last open) as it opens. Failures are StoreError exceptions.
class BookShelf final {
public:
    explicit BookShelf(QString programFolder);
    ~BookShelf();
    BookShelf(const BookShelf&) = delete;
    BookShelf& operator=(const BookShelf&) = delete;

    // Where the learner's own copy of a book goes when it is needed (learnerDataFolder() unless set
    // before open()).
    void setLearnerDataFolder(const QString& folder) { m_dataFolder = folder; }
    // The learner's level history, or null without one; set before open().
    void setHistory(ProgressLog* history) { m_history = history; }

    // The book open() opens; the default book unless set before open().
    void setBook(const Book& book) { m_book = book; }
    const Book& book() const { return m_book; }
    // Opens the chosen book (the learner's copy where the program's folder is not the learner's to
    // write: see learnerStore), the default book when the chosen one is gone or damaged, and brings
    // its levels up to the history. Throws StoreError.
    void open();
    // Opens `book` in place of the open one, its levels brought up to the history first. Returns the
    // store it replaces, for the caller to close once nothing reads it any more. Throws StoreError
    // when the book cannot be opened; the open book stays open then.
    std::unique_ptr<sql::Database> switchTo(const Book& book);

    // The open book's connection; null before open().
    sql::Database* store() const { return m_store.get(); }
    // The open book's file; empty before open().
    const QString& path() const { return m_path; }
    const QString& programFolder() const { return m_folder; }

    // Reads `book`: through the open connection when it is the open book, otherwise from its file,
    // read-only. Returns false, having read nothing, when the book has no file here yet.
    bool read(const Book& book, const std::function<void(sql::Database&)>& reader) const;
    // The learner's own book: beside the history, like all the learner's own files (in the data
    // folder without a history).
    QString ownBookPath() const;
    // Where the learner's levels of `book` are kept, whether the file is there yet or not: the own
    // book's file, a book used in place, or the learner's copy of it.
    QString learnerFile(const Book& book) const;
    // Every book with its size and the learner's progress in it.
    std::vector<BookSummary> summaries() const;

    // After a merge rewrote the history from `line` on: every book whose levels reached past it takes
    // them again from there, the open one now, the others when next opened.
    void rewindTo(qint64 line);

private:
    QString dataFolder() const;
    // Where the books' marks are kept: beside the history they are marks in (see BookMarks).
    QString marksFolder() const;
    // A book's file: the learner's copy where there is one, else the shipped one.
    QString existingPath(const Book& book) const;
    // Opens a book's store for writing (the learner's copy, made when needed); sets `path`.
    std::unique_ptr<sql::Database> openForWriting(const Book& book, QString& path) const;
    // Brings the levels of `store` (holding `book`) up to the history: the lines written since the
    // book was last open, or all of them (and the default book's older levels) for a book never
    // opened before.
    void bringLevelsUp(sql::Database& store, const Book& book);
    // The levels of the default book (the only book before there were books): levels set before the
    // history live there alone until another book is opened.
    QHash<QString, QVariant> olderLevels() const;
    // Remembers that the open book's levels are up to the history's last line.
    void markSeen();
    // A change cut off between its line and its level by the end of the last run is finished: the
    // history's last line is the only one that can be.
    void finishCutOffChange(sql::Database& store);

    QString m_folder;
    QString m_dataFolder;
    ProgressLog* m_history = nullptr;
    Book m_book = defaultBook();
    QString m_path;
    std::unique_ptr<sql::Database> m_store;
};

class WordList;

// Opens `book` on the shelf in place of the open one and shows its words in the list (the base
// statement over it). Nothing happens when it is the open book already. Throws StoreError when the
// book cannot be opened; the open book stays open and shown then.
void switchBook(BookShelf& shelf, WordList& list, const Book& book);

} // namespace kzw
