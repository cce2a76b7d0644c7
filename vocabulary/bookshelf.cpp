#include "vocabulary/bookshelf.h"

#include "vocabulary/bookentries.h"
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/storelocation.h"
#include "vocabulary/wordlist.h"

#include <QDir>
#include <QFileInfo>

namespace kzw {

namespace {

// Today's round looks words up by their text; stores made before it have no index for that. The
// index is added once where the store can be written (a read-only store is searched without it).
void indexWords(sql::Database& words) {
    try {
        words.exec(QStringLiteral("create index if not exists word_word on word(word)"));
    } catch (const StoreError&) {
    }
}

} // namespace

BookShelf::BookShelf(QString programFolder)
    : m_folder(std::move(programFolder)) {}

BookShelf::~BookShelf() = default;

QString BookShelf::dataFolder() const {
    return m_dataFolder.isEmpty() ? learnerDataFolder() : m_dataFolder;
}

QString BookShelf::marksFolder() const {
    return QFileInfo(m_history->path()).absolutePath();
}

QString BookShelf::ownBookPath() const {
    const QString folder = m_history ? marksFolder() : dataFolder();
    return QDir(folder).filePath(ownBook().file);
}

QString BookShelf::learnerFile(const Book& book) const {
    return book.own ? ownBookPath() : learnerStorePath(m_folder, book.file, dataFolder());
}

QString BookShelf::existingPath(const Book& book) const {
    return book.own ? ownBookPath() : existingLearnerStore(m_folder, book.file, dataFolder());
}

std::unique_ptr<sql::Database> BookShelf::openForWriting(const Book& book, QString& path) const {
    if (book.own) {
        path = ownBookPath();
        return openOwnBook(path);
    }
    path = learnerStore(m_folder, book.file, dataFolder());
    std::unique_ptr<sql::Database> store = openStore(path);
    indexWords(*store);
    return store;
}

bool BookShelf::read(const Book& book, const std::function<void(sql::Database&)>& reader) const {
    if (m_store && book == m_book) {
        reader(*m_store);
        return true;
    }
    const QString path = existingPath(book);
    if (!QFileInfo::exists(path))
        return false;
    sql::Database store(path, sql::Database::Mode::ReadOnly);
    reader(store);
    return true;
}

void BookShelf::open() {
    try {
        m_store = openForWriting(m_book, m_path);
    } catch (const StoreError&) {
        // A book chosen earlier that is gone or damaged: the default book opens instead.
        if (m_book == defaultBook())
            throw;
        m_book = defaultBook();
        m_store = openForWriting(m_book, m_path);
    }
    bringLevelsUp(*m_store, m_book);
}

std::unique_ptr<sql::Database> BookShelf::switchTo(const Book& book) {
    QString path;
    std::unique_ptr<sql::Database> store = openForWriting(book, path);
    // The lines written so far are the open book's own: its levels are up to them.
    markSeen();
    bringLevelsUp(*store, book);
    std::swap(m_store, store);
    m_book = book;
    m_path = path;
    if (m_history)
        BookMarks(marksFolder()).setChosen(book.id);
    return store;
}

void BookShelf::bringLevelsUp(sql::Database& store, const Book& book) {
    if (!m_history)
        return;
    try {
        BookMarks marks(marksFolder());
        const qint64 last = m_history->lastLine();
        const std::optional<qint64> seen = marks.seenLine(book.id);
        if (!seen && book == defaultBook()) {
            // The vocabulary of a version before books, or one never left since: its levels and the
            // history agree but for a change cut off by the end of the last run. It gets its mark
            // when the learner first opens another book.
            finishCutOffChange(store);
            return;
        }
        if (!seen || *seen < last) {
            QHash<QString, QVariant> levels = m_history->latestLevels(seen.value_or(0));
            if (!seen) {
                // A book opened for the first time also takes the levels set before the history.
                const QHash<QString, QVariant> older = olderLevels();
                for (auto it = older.cbegin(); it != older.cend(); ++it) {
                    if (!levels.contains(it.key())) // a line of the history is later
                        levels.insert(it.key(), it.value());
                }
            }
            applyLevels(store, levels);
        }
        marks.setSeenLine(book.id, last);
    } catch (const StoreError&) {
        // An unreadable history is said where it is read, and a store that cannot be written at the
        // learner's first level command.
    }
}

void BookShelf::markSeen() {
    if (!m_history || !m_store)
        return;
    try {
        BookMarks(marksFolder()).setSeenLine(m_book.id, m_history->lastLine());
    } catch (const StoreError&) {
        // An unreadable history is said where it is read.
    }
}

void BookShelf::rewindTo(qint64 line) {
    // The default book without a mark has all the lines written here so far.
    BookMarks marks(marksFolder());
    for (const Book& book : books()) {
        const std::optional<qint64> seen = marks.seenLine(book.id);
        if (seen ? *seen > line : book == defaultBook())
            marks.setSeenLine(book.id, line);
    }
    if (m_store)
        bringLevelsUp(*m_store, m_book);
}

QHash<QString, QVariant> BookShelf::olderLevels() const {
    QHash<QString, QVariant> levels;
    read(defaultBook(), [&](sql::Database& store) {
        sql::Statement rows(store, QStringLiteral("select word, color from word where color is not null"));
        while (rows.step())
            levels.insert(rows.value(0).toString(), rows.value(1));
    });
    return levels;
}

std::vector<BookSummary> BookShelf::summaries() const {
    QHash<QString, QVariant> levels;
    Schedule schedule;
    if (m_history) {
        levels = m_history->latestLevels();
        schedule = m_history->schedule();
    }
    const QHash<QString, QVariant> older = olderLevels();
    std::vector<BookSummary> summaries;
    for (const Book& book : books()) {
        BookSummary summary{book};
        const bool read = this->read(book, [&](sql::Database& store) {
            sql::Statement rows(store, QStringLiteral("select word, color from word"));
            while (rows.step()) {
                const QString word = rows.value(0).toString();
                ++summary.words;
                summary.answered += schedule.contains(word) ? 1 : 0;
                const auto latest = levels.constFind(word);
                const QVariant level = latest != levels.cend() ? *latest
                                       : !rows.isNull(1)       ? rows.value(1)
                                                               : older.value(word);
                summary.onLevel += levelNumber(level) > 0 ? 1 : 0;
            }
        });
        summary.available = read || book.own; // one's own book is made at its first word
        summaries.push_back(summary);
    }
    return summaries;
}

void BookShelf::finishCutOffChange(sql::Database& store) {
    std::optional<LevelChange> last;
    try {
        last = m_history->lastChange();
    } catch (const StoreError&) {
        return; // an unreadable history is said where it is read
    }
    if (!last || sameLevel(last->before, last->after))
        return;
    // Only a word whose level is still the one before the change was cut off; any other level was
    // set afterwards.
    sql::Statement finish(store,
                          QStringLiteral("update word set color = ? where rowid = "
                                         "(select rowid from word where word = ? and color is ? limit 1)"));
    finish.bindAll({last->after, last->word, last->before});
    try {
        finish.step();
    } catch (const StoreError&) {
        // A store that cannot be written is said at the learner's first level command.
    }
}

void switchBook(BookShelf& shelf, WordList& list, const Book& book) {
    if (shelf.store() && book == shelf.book())
        return;
    // The book it replaces closes once the list has left it.
    const std::unique_ptr<sql::Database> replaced = shelf.switchTo(book);
    list.showBookOver(*shelf.store());
}

} // namespace kzw
