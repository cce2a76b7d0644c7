#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
}

// One row of a word store as it is copied between stores: a word's entry and its level.
struct BookEntry {
    QString word;
    QVariant details;    // the gloss
    QVariant webDetails; // the page fragment
    QVariant kind;       // the letter group
    QVariant color;      // the level (null: none)
};

namespace sql {
class Statement;
}

// The select that reads a word table's rows as book entries; a caller adds its own condition.
QString bookEntrySelect();
// The next row of a statement made from bookEntrySelect(), as an entry (reset before it is used
// again); none when there is no row.
std::optional<BookEntry> nextBookEntry(sql::Statement& select);

// The row of `rowId` in `store`'s word table, or none.
std::optional<BookEntry> readBookEntry(sql::Database& store, qint64 rowId);
// The first row of `word`, or none.
std::optional<BookEntry> findBookEntry(sql::Database& store, const QString& word);
// Whether `store` holds `word`.
bool holdsWord(sql::Database& store, const QString& word);
// The rows whose word `store` does not hold, each word once, in order.
std::vector<BookEntry> entriesNotHeld(sql::Database& store, std::vector<BookEntry> rows);
// Appends the rows whose word `store` does not hold yet, in order, in one transaction (all or none
// on disk when this returns); `afterRow` is called after each row is inserted (for the kill
// harness). Returns the words added, in order. Throws StoreError.
QStringList addBookEntries(sql::Database& store, const std::vector<BookEntry>& rows,
                           const std::function<void()>& afterRow = {});
// Deletes every row of `word`. Returns whether there was one.
bool removeWord(sql::Database& store, const QString& word);
// Puts every word of `store` that `levels` names onto that level (null: none), in one transaction.
// Returns how many rows moved.
int applyLevels(sql::Database& store, const QHash<QString, QVariant>& levels);
// Opens the learner's own book at `path` for writing, made (private, with an empty word table)
// when it is missing. Throws StoreError.
std::unique_ptr<sql::Database> openOwnBook(const QString& path);

} // namespace kzw
