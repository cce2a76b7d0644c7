/*
 * Adds words to the learner's own book, takes them out, and applies changes merged into the
 * history. add and remove first leave out what would change nothing, then record the change, write
 * the book, clear the pending mark and re-run the list if it shows this book. catchUp records
 * nothing, since its changes come from the history; catchUpWithHistory runs it after the levels
 * and clears the pending state itself.
 */
#include "vocabulary/ownbook.h"

#include "vocabulary/books.h"
#include "vocabulary/bookshelf.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordlist.h"

#include <QDateTime>

namespace kzw {

OwnBook::OwnBook(BookShelf& shelf, WordList& list, EntryFinder entryFinder)
    : m_shelf(shelf)
    , m_list(list)
    , m_entryFinder(std::move(entryFinder)) {}

// When the own book is not the open one, `opened` owns the new connection and the returned
// reference points into it, so the caller must keep `opened` alive while using the reference.
// Otherwise `opened` stays null.
sql::Database& OwnBook::store(std::unique_ptr<sql::Database>& opened) const {
    if (m_shelf.book().own && m_shelf.store())
        return *m_shelf.store();
    opened = openOwnBook(m_shelf.ownBookPath());
    return *opened;
}

bool OwnBook::holds(const QString& word) const {
    bool held = false;
    m_shelf.read(ownBook(), [&](sql::Database& store) { held = holdsWord(store, word); });
    return held;
}

bool OwnBook::add(qint64 rowId) {
    if (!m_shelf.store())
        throw StoreError(noOpenListMessage());
    const std::optional<BookEntry> row = readBookEntry(*m_shelf.store(), rowId);
    if (!row)
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return add({*row}) == 1;
}

int OwnBook::add(const std::vector<BookEntry>& rows, const std::function<void()>& afterRow) {
    // Each word comes with its own level: the open book's, which is up to the history, and for a
    // word the open book lacks the history's latest (read only when such a word comes).
    std::vector<BookEntry> withLevels = rows;
    // Filled at most once per call, and not at all when every row has a level or is found in the
    // open book.
    std::optional<QHash<QString, QVariant>> latest;
    for (BookEntry& row : withLevels) {
        if (!row.color.isNull())
            continue;
        // Being found settles it: a null level in the open book stays null and the history is not
        // asked.
        if (const std::optional<BookEntry> open =
                m_shelf.store() ? findBookEntry(*m_shelf.store(), row.word) : std::nullopt) {
            row.color = open->color;
            continue;
        }
        if (!latest)
            latest = m_history ? m_history->latestLevels() : QHash<QString, QVariant>();
        row.color = latest->value(row.word);
    }
    std::unique_ptr<sql::Database> opened;
    sql::Database& own = store(opened);
    // The history first, then the book: only the words the book lacks.
    const std::vector<BookEntry> missing = entriesNotHeld(own, std::move(withLevels));
    // Leaving before record keeps a repeated add from putting a second event into the history.
    if (missing.empty())
        return 0;
    QStringList words;
    for (const BookEntry& row : missing)
        words << row.word;
    record(words, true);
    const QStringList added = addBookEntries(own, missing, afterRow);
    caughtUp(words, true);
    if (!added.isEmpty())
        showChange();
    return int(added.size());
}

bool OwnBook::remove(const QString& word) {
    std::unique_ptr<sql::Database> opened;
    sql::Database& own = store(opened);
    // Checked before recording, so a word the book lacks leaves no removal in the history.
    if (!holdsWord(own, word))
        return false;
    record({word}, false);
    removeWord(own, word);
    caughtUp({word}, false);
    showChange();
    return true;
}

void OwnBook::showChange() {
    if (m_shelf.book().own)
        m_list.reopen();
}

void OwnBook::record(const QStringList& words, bool added) {
    // A change the history cannot take is not made: it would never reach the other computers.
    if (m_history)
        m_history->recordOwnBook(words, added, QDateTime::currentDateTime());
}

void OwnBook::caughtUp(const QStringList& words, bool added) {
    if (!m_history)
        return;
    ProgressLog::CatchUp done;
    for (const QString& word : words)
        done.ownBook.insert(word, added);
    try {
        m_history->clearCatchUp(done);
    } catch (const StoreError&) {
        // The book has the change already; the next open finds it there and clears it then.
    }
}

void OwnBook::seedHistory() {
    if (!m_history || m_history->ownBookSeeded())
        return;
    QStringList words;
    m_shelf.read(ownBook(), [&](sql::Database& store) {
        sql::Statement rows(store, QStringLiteral("select word from word order by rowid"));
        while (rows.step())
            words << rows.value(0).toString();
    });
    // An empty book gets here too, with an empty list.
    m_history->seedOwnBook(words, QDateTime::currentDateTime());
}

// Looks in the open book, then the default book, then asks the finder; the first hit wins. With no
// hit the entry is the word and its first letter in upper case, so "apple" gets "A".
BookEntry OwnBook::entryFor(const QString& word) const {
    if (sql::Database* open = m_shelf.store()) {
        if (std::optional<BookEntry> entry = findBookEntry(*open, word))
            return *entry;
    }
    std::optional<BookEntry> found;
    if (m_shelf.book() != defaultBook())
        m_shelf.read(defaultBook(), [&](sql::Database& store) { found = findBookEntry(store, word); });
    if (!found && m_entryFinder)
        found = m_entryFinder(word);
    return found ? *found : BookEntry{word, {}, {}, QString(word.left(1).toUpper()), {}};
}

void OwnBook::catchUp(const QHash<QString, bool>& changes) {
    std::unique_ptr<sql::Database> opened;
    sql::Database& own = store(opened);
    std::vector<BookEntry> added;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // False means the word was taken out. An added word the book already holds is skipped, so
        // running the same changes again after a cut-off adds no second entry.
        if (!it.value()) {
            removeWord(own, it.key());
        } else if (!holdsWord(own, it.key())) {
            BookEntry entry = entryFor(it.key());
            // The history's latest level goes before the one the entry was found with, which
            // counts only when the history has none for the word.
            entry.color = m_history->latestLevelOf(it.key()).value_or(entry.color);
            added.push_back(std::move(entry));
        }
    }
    addBookEntries(own, added);
}

bool catchUpWithHistory(ProgressLog* history, BookShelf& shelf, OwnBook& ownBook, WordList& list) {
    if (!history)
        return false;
    const ProgressLog::CatchUp pending = history->pendingCatchUp();
    if (pending.isEmpty())
        return false;
    if (pending.fromLine)
        shelf.rewindTo(*pending.fromLine);
    if (!pending.ownBook.isEmpty())
        ownBook.catchUp(pending.ownBook);
    // Cleared only after both steps: if either throws, the changes stay pending and the next call
    // does them again.
    history->clearCatchUp(pending);
    if (list.isOpen())
        list.reopen();
    return true;
}

} // namespace kzw
