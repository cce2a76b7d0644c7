/*
 * Answers word look-ups from one read-only SQLite store. open() opens the store at the first query
 * and keeps it in m_open with its prepared statements; the rarer ones are prepared when first
 * needed. Single values and row lists are read through rowsOf, book entries through entryOf, and
 * both reset the statement before binding and after reading. The const methods still change this
 * shared state without a lock, so threads must not share a Dictionary. lookUpAll runs find over a
 * list of words for an import.
 */
#include "dictionary/dictionary.h"

#include "vocabulary/sqlite.h"

#include <QDir>

namespace kzw {

Dictionary::Dictionary(QString path)
    : m_path(std::move(path)) {}

Dictionary::~Dictionary() = default;

QString Dictionary::pathIn(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("dict.cfg"));
}

// db is declared before the statements because members are built in order and destroyed in
// reverse: find is prepared on an open database, and the statements are gone before db is.
struct Dictionary::Open {
    explicit Open(const QString& path)
        : db(path, sql::Database::Mode::ReadOnly)
        , find(db, bookEntrySelect() + QStringLiteral("where word = ? order by rowid limit 1")) {}

    sql::Database db;
    sql::Statement find;
    // Made at their first use: a store of the word books' format alone has no forms and no ranks.
    std::optional<sql::Statement> lemma;
    std::optional<sql::Statement> rank;
    std::optional<sql::Statement> reading;
    std::optional<sql::Statement> wordOrReading;
    bool readingsLooked = false; // whether the store was asked for its readings yet
    bool hasReadings = false;
    std::optional<sql::Statement> wordNetParts;
    std::optional<sql::Statement> wordNetExceptions;
};

Dictionary::Open& Dictionary::open() const {
    // If building Open throws, m_open stays empty and the next look-up tries again.
    if (!m_open)
        m_open = std::make_unique<Open>(m_path);
    return *m_open;
}

std::optional<BookEntry> Dictionary::find(const QString& word) const {
    sql::Statement& find = open().find;
    if (std::optional<BookEntry> entry = entryOf(find, {word}))
        return entry;
    // Only lowering is tried: "Abide" reaches "abide", but "zeus" does not reach "Zeus".
    const QString lower = word.toLower();
    return lower != word ? entryOf(find, {lower}) : std::nullopt;
}

// Steps through the rows until `visit` returns false or none is left. `visit` must not look
// anything up through the same member, since that would reset the select being stepped.
template <typename Visit>
void Dictionary::rowsOf(std::optional<sql::Statement> Open::*statement, const char* sql,
                        const QVariantList& keys, const Visit& visit) const {
    Open& store = open();
    std::optional<sql::Statement>& select = store.*statement;
    // `sql` counts only at the first use; later calls reuse the prepared statement, so a member
    // must stay paired with one SQL text.
    if (!select)
        select.emplace(store.db, QString::fromLatin1(sql));
    // SQLite refuses to bind to a statement still in mid-run, as one would be after a `visit` that
    // threw.
    select->reset();
    select->bindAll(keys);
    while (select->step() && visit(*select)) {
    }
    // After an early stop the select still stands on a row; resetting it ends the read.
    select->reset();
}

std::optional<QVariant> Dictionary::valueOf(std::optional<sql::Statement> Open::*statement, const char* sql,
                                            const QString& key) const {
    std::optional<QVariant> found;
    rowsOf(statement, sql, {key}, [&](const sql::Statement& row) {
        found = row.value(0);
        return false;
    });
    return found;
}

int Dictionary::wordNetParts(const QString& lemma) const {
    const auto parts = valueOf(&Open::wordNetParts, "select parts from wn_lemmas where lemma = ?", lemma);
    return parts ? parts->toInt() : 0;
}

QList<std::pair<int, QString>> Dictionary::wordNetExceptions(const QString& form) const {
    QList<std::pair<int, QString>> bases;
    rowsOf(&Open::wordNetExceptions, "select part, base from wn_exceptions where form = ? order by rowid",
           {form}, [&](const sql::Statement& row) {
               bases.append({row.value(0).toInt(), row.value(1).toString()});
               return true;
           });
    return bases;
}

bool Dictionary::hasReadings() const {
    Open& store = open();
    if (!store.readingsLooked) {
        store.readingsLooked = true;
        // The schema is asked first because a select that names a missing table cannot even be
        // prepared.
        sql::Statement table(
            store.db,
            QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'readings'"));
        store.hasReadings = table.step();
    }
    return store.hasReadings;
}

// The selects passed here are all read by nextBookEntry, so they must deliver the same columns in
// the same order.
std::optional<BookEntry> Dictionary::entryOf(sql::Statement& select, const QVariantList& keys) const {
    select.reset();
    select.bindAll(keys);
    std::optional<BookEntry> entry = nextBookEntry(select);
    select.reset();
    return entry;
}

std::optional<BookEntry> Dictionary::findReading(const QString& form) const {
    // A store from before the readings has none to offer.
    if (!hasReadings())
        return std::nullopt;
    Open& store = open();
    if (!store.reading)
        store.reading.emplace(store.db,
                              QStringLiteral("select w.word, w.details, w.webdetails, w.kind, w.color "
                                             "from readings r join word w on w.rowid = r.entry "
                                             "where r.form = ?"));
    return entryOf(*store.reading, {form});
}

std::optional<BookEntry> Dictionary::findWordOrReading(const QString& word) const {
    if (!hasReadings())
        return find(word);
    Open& store = open();
    // The inner "select * from (...)" wrappers are needed because SQLite allows "order by" and
    // "limit" only at the end of a compound select. For "Went", ?1 is "Went" and ?2 "went": if
    // word holds neither, the row with k = 2 gives the entry "go". The outer select drops k, so
    // entryOf sees the usual columns.
    if (!store.wordOrReading) {
        // The word's first row, its lower case's, the reading's, in that order of preference.
        store.wordOrReading.emplace(
            store.db,
            QStringLiteral("select word, details, webdetails, kind, color from ("
                           " select * from (select 0 as k, word, details, webdetails, kind, color from word "
                           "  where word = ?1 order by rowid limit 1)"
                           " union all select * from (select 1, word, details, webdetails, kind, color "
                           "  from word where word = ?2 order by rowid limit 1)"
                           " union all select 2, w.word, w.details, w.webdetails, w.kind, w.color "
                           "  from readings r join word w on w.rowid = r.entry where r.form = ?2"
                           ") order by k limit 1"));
    }
    return entryOf(*store.wordOrReading, {word, word.toLower()});
}

std::optional<QString> Dictionary::lemmaOf(const QString& form) const {
    const auto lemma = valueOf(&Open::lemma, "select lemma from forms where form = ? limit 1", form);
    return lemma ? std::optional(lemma->toString()) : std::nullopt;
}

std::optional<int> Dictionary::rankOf(const QString& word) const {
    const auto rank = valueOf(&Open::rank, "select rank from ranks where word = ?", word);
    return rank ? std::optional(rank->toInt()) : std::nullopt;
}

// Repeats are kept: "abide" and "Abide" in one list add the same entry twice. An exception from
// find passes through, and the partial result is lost with it.
ImportLookup lookUpAll(const Dictionary& dictionary, const QStringList& words, std::atomic<qsizetype>* done,
                       const std::atomic<bool>* stop) {
    ImportLookup lookup;
    for (const QString& word : words) {
        if (stop && *stop)
            break;
        // Counted before the look-up, so the number includes the word in progress.
        if (done)
            ++*done;
        if (std::optional<BookEntry> entry = dictionary.find(word)) {
            entry->color = QVariant();
            lookup.found.push_back(std::move(*entry));
        } else {
            lookup.notFound << word;
        }
    }
    return lookup;
}

} // namespace kzw
