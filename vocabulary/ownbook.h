#pragma once

#include "vocabulary/bookentries.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
}
class BookShelf;
class ProgressLog;
class WordList;

// The learner's own book (生词本): which words it holds, adding and removing them. Every change is
// recorded in the history first, for the learner's other computers, then written to the book, and
// then marked as caught up: a change cut off in between is finished at the next open (see
// catchUpWithHistory). Failures are StoreError exceptions.
class OwnBook final {
public:
    // Where a word another computer put into the own book gets its entry when no book here holds it
    // (the dictionary): none, or nothing found, gives the bare word.
    using EntryFinder = std::function<std::optional<BookEntry>(const QString& word)>;

    OwnBook(BookShelf& shelf, WordList& list, EntryFinder entryFinder = {});

    void setHistory(ProgressLog* history) { m_history = history; }

    // Whether the book holds `word`.
    bool holds(const QString& word) const;
    // Adds the word with row id `rowId` of the open book, on disk when this returns. Returns false
    // when it was there already.
    bool add(qint64 rowId);
    // The same for entries from elsewhere (the dictionary), all in one transaction: on disk together
    // or not at all. `afterRow` runs after each row (for the kill harness). Returns how many were new.
    int add(const std::vector<BookEntry>& rows, const std::function<void()>& afterRow = {});
    // Takes `word` out of the book; its history stays. Returns whether it was there.
    bool remove(const QString& word);
    // The book's words from before the history recorded its changes are recorded once, by this
    // (before the first sync).
    void seedHistory();
    // Brings the book up to what other computers did to theirs (`changes`: a word and whether it was
    // added), as merged into the history.
    void catchUp(const QHash<QString, bool>& changes);

private:
    // A connection to the book for writing: the open one when it is the open book.
    sql::Database& store(std::unique_ptr<sql::Database>& opened) const;
    // The entry a word another computer put into the book gets here.
    BookEntry entryFor(const QString& word) const;
    // Records a change in the history before the book is written.
    void record(const QStringList& words, bool added);
    // The book has the change recorded for `words`: no longer pending in the history.
    void caughtUp(const QStringList& words, bool added);
    // The list shows the change when the own book is the open one.
    void showChange();

    BookShelf& m_shelf;
    WordList& m_list;
    ProgressLog* m_history = nullptr;
    EntryFinder m_entryFinder;
};

// Brings the books up to what merges of other computers' events left in the history (see
// ProgressLog::pendingCatchUp): the books' levels, the open book's at once, and the own book's
// words. Returns whether anything changed (the list is re-run then). Throws StoreError.
bool catchUpWithHistory(ProgressLog* history, BookShelf& shelf, OwnBook& ownBook, WordList& list);

} // namespace kzw
