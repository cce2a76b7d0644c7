/*
 * Reads, adds, removes and re-levels rows of a store's word table, and creates the learner's own
 * book. The entry readers share one column list, which nextBookEntry turns into an entry by
 * position. Adding and re-levelling go through inTransaction, so an exception at one row undoes
 * the rows before it. Several rows may hold the same word, so lookups take one row while removal
 * and levels reach them all.
 */
#include "vocabulary/bookentries.h"

#include "common/privatefolder.h"
#include "vocabulary/levels.h"
#include "vocabulary/schema.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kzw {

namespace {

// Runs `work` in one write transaction: committed when it returns, rolled back when it throws.
template <typename Work> auto inTransaction(sql::Database& store, Work work) {
    sql::Transaction transaction(store);
    auto result = work();
    transaction.commit();
    return result;
}

} // namespace

QString bookEntrySelect() {
    // The column order must match the indexes 0 to 4 in nextBookEntry, and the trailing space lets
    // a caller append its condition.
    return QStringLiteral("select word, details, webdetails, kind, color from word ");
}

std::optional<BookEntry> nextBookEntry(sql::Statement& select) {
    // A row whose word is null counts as no row, so a loop over this ends there.
    if (!select.step() || select.isNull(0))
        return std::nullopt;
    return BookEntry{select.value(0).toString(), select.value(1), select.value(2), select.value(3),
                     select.value(4)};
}

std::optional<BookEntry> readBookEntry(sql::Database& store, qint64 rowId) {
    sql::Statement read(store, bookEntrySelect() + QStringLiteral("where rowid = ?"));
    read.bind(1, rowId);
    return nextBookEntry(read);
}

std::optional<BookEntry> findBookEntry(sql::Database& store, const QString& word) {
    sql::Statement read(store, bookEntrySelect() + QStringLiteral("where word = ? order by rowid limit 1"));
    read.bind(1, word);
    return nextBookEntry(read);
}

bool holdsWord(sql::Database& store, const QString& word) {
    sql::Statement read(store, QStringLiteral("select 1 from word where word = ? limit 1"));
    read.bind(1, word);
    return read.step();
}

std::vector<BookEntry> entriesNotHeld(sql::Database& store, std::vector<BookEntry> rows) {
    sql::Statement held(store, QStringLiteral("select 1 from word where word = ? limit 1"));
    QSet<QString> seen;
    std::vector<BookEntry> missing;
    for (BookEntry& row : rows) {
        if (seen.contains(row.word))
            continue;
        // Copied into the set before the row may be moved from. Of the rows a, b, a the second a
        // is skipped without a query.
        seen.insert(row.word);
        // SQLite takes new bindings only on a statement that was reset after its last step.
        held.reset();
        held.bind(1, row.word);
        if (!held.step())
            missing.push_back(std::move(row));
    }
    return missing;
}

QStringList addBookEntries(sql::Database& store, const std::vector<BookEntry>& rows,
                           const std::function<void()>& afterRow) {
    return inTransaction(store, [&] {
        // The condition is part of the insert, so it also sees rows added earlier in this loop: a
        // word given twice is inserted once.
        sql::Statement insert(
            store, QStringLiteral("insert into word (checkbox, color, word, details, webdetails, kind) "
                                  "select 0, ?1, ?2, ?3, ?4, ?5 "
                                  "where not exists (select 1 from word where word = ?2)"));
        QStringList added;
        for (const BookEntry& row : rows) {
            insert.reset();
            insert.bindAll({row.color, row.word, row.details, row.webDetails, row.kind});
            insert.step();
            if (store.changes() > 0)
                added << row.word;
            // Runs for a skipped row too, not only after an insertion.
            if (afterRow)
                afterRow();
        }
        return added;
    });
}

bool removeWord(sql::Database& store, const QString& word) {
    sql::Statement remove(store, QStringLiteral("delete from word where word = ?"));
    remove.bind(1, word);
    remove.step();
    return store.changes() > 0;
}

int applyLevels(sql::Database& store, const QHash<QString, QVariant>& levels) {
    if (levels.isEmpty())
        return 0;
    // The book is read once and only the rows that move are written: a long history names far more
    // words than one book holds.
    std::vector<std::pair<qint64, QVariant>> moves;
    {
        // The block ends this reading statement before the write transaction begins.
        sql::Statement rows(store, QStringLiteral("select rowid, word, color from word"));
        while (rows.step()) {
            const auto level = levels.constFind(rows.value(1).toString());
            // Rows already on their level are left out, so the count returned is that of real
            // moves and a repeated call writes nothing.
            if (level != levels.cend() && !sameLevel(rows.value(2), *level))
                moves.emplace_back(rows.int64(0), *level);
        }
    }
    if (moves.empty())
        return 0;
    return inTransaction(store, [&] {
        sql::Statement update(store, QStringLiteral("update word set color = ? where rowid = ?"));
        for (const auto& [rowId, level] : moves) {
            update.reset();
            update.bindAll({level, rowId});
            update.step();
        }
        return int(moves.size());
    });
}

std::unique_ptr<sql::Database> openOwnBook(const QString& path) {
    if (!QFileInfo::exists(path)) {
        if (const QString problem = makePrivateFolder(QFileInfo(path).absolutePath()); !problem.isEmpty())
            throw StoreError(QStringLiteral("无法建立生词本 %1：%2").arg(path, problem));
        // Made whole under another name, so a kill never leaves a book without its table.
        const QString partial = path + QStringLiteral(".part");
        // A leftover of a run that was cut off must not be taken for the new book.
        QFile::remove(partial);
        {
            // The block closes the database before its file is renamed.
            sql::Database made(partial, sql::Database::Mode::Create);
            createWordTable(made);
        }
        // Set before the rename, so the book does not appear at `path` with wider permissions.
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        // QFile::rename does not overwrite, so a book that has appeared at `path` meanwhile is
        // kept and this throws.
        if (!QFile::rename(partial, path))
            throw StoreError(QStringLiteral("无法建立生词本 %1").arg(path));
    }
    return openStore(path);
}

} // namespace kzw
