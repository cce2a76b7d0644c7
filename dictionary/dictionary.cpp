/*
 * Answers word look-ups from an SQLite store opened read-only at the first query. Calls reach the
 * store through open(), which makes the connection together with the statement for plain look-ups;
 * further statements are prepared when first needed and kept beside it. Entries are read by
 * entryOf or by the loop in findWordOrReading, single values by valueOf on top of rowsOf. Which
 * optional tables exist is looked up in sqlite_master, and the answer decides what the selects may
 * name. The const methods share and change these cached statements, so a thread needs a Dictionary
 * of its own.
 */
#include "dictionary/dictionary.h"

#include "vocabulary/sqlite.h"

#include <QDir>

namespace kzw {

Dictionary::Dictionary(QString path)
    : m_path(std::move(path)) {}

// Defined here, where Open is complete: the unique_ptr in the header knows it only by name and
// could not delete it there.
Dictionary::~Dictionary() = default;

QString Dictionary::pathIn(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("dict.cfg"));
}

// The connection is declared first, so it is built before the statements prepared on it and
// destroyed after them.
struct Dictionary::Open {
    // Where several rows spell the word alike, the one with the lowest rowid is the entry.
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
    // Whether the store holds the readings' tables, once asked.
    std::optional<bool> hasReadings;
    std::optional<bool> knowsFormsOfEntries;
    std::optional<sql::Statement> wordNetParts;
    std::optional<sql::Statement> wordNetExceptions;
};

// If opening throws, m_open stays empty and the next look-up tries again.
Dictionary::Open& Dictionary::open() const {
    if (!m_open)
        m_open = std::make_unique<Open>(m_path);
    return *m_open;
}

std::optional<BookEntry> Dictionary::find(const QString& word) const {
    sql::Statement& find = open().find;
    if (std::optional<BookEntry> entry = entryOf(find, {word}))
        return entry;
    // The exact spelling goes first, so "Paris" keeps its own row; "Leaf" without a row is asked
    // again as "leaf". A word already in lower case is not asked twice.
    const QString lower = word.toLower();
    return lower != word ? entryOf(find, {lower}) : std::nullopt;
}

// Runs the statement kept in one member of Open and hands its rows to `visit` until that returns
// false or the rows end. `sql` is read only when the statement is first made, so a member must go
// with the same text at each call. `visit` must not run that same statement again, as this would
// move the rows under the loop.
template <typename Visit>
void Dictionary::rowsOf(std::optional<sql::Statement> Open::*statement, const char* sql,
                        const QVariantList& keys, const Visit& visit) const {
    Open& store = open();
    std::optional<sql::Statement>& select = store.*statement;
    if (!select)
        select.emplace(store.db, QString::fromLatin1(sql));
    // An earlier run that ended in an exception may have left the statement midway, and SQLite
    // refuses new bindings until it is reset.
    select->reset();
    select->bindAll(keys);
    while (select->step() && visit(*select)) {
    }
    // Ends the read when `visit` stopped early; a select left midway keeps its read transaction
    // open.
    select->reset();
}

// Stops after the first row. A row whose column is NULL still gives a value, a null QVariant, and
// so differs from no row at all.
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

// Prepares a statement for this one question; the two callers keep the answer, so it is asked once
// per table.
bool Dictionary::hasTable(const QString& name) const {
    sql::Statement table(open().db,
                         QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?"));
    table.bind(1, name);
    return table.step();
}

// The answer holds for the life of this Dictionary: a table added to the file later is not
// noticed.
bool Dictionary::hasReadings() const {
    Open& store = open();
    if (!store.hasReadings)
        store.hasReadings = hasTable(QStringLiteral("readings"));
    return *store.hasReadings;
}

bool Dictionary::knowsFormsOfEntries() const {
    Open& store = open();
    if (!store.knowsFormsOfEntries)
        store.knowsFormsOfEntries = hasTable(QStringLiteral("entry_readings"));
    return *store.knowsFormsOfEntries;
}

// The entry is read out before the final reset, which ends the row it comes from.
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
    // Only reached when the table exists: SQLite fails to prepare a select that names a missing
    // table.
    Open& store = open();
    if (!store.reading)
        store.reading.emplace(store.db,
                              QStringLiteral("select w.word, w.details, w.webdetails, w.kind, w.color "
                                             "from readings r join word w on w.rowid = r.entry "
                                             "where r.form = ?"));
    return entryOf(*store.reading, {form});
}

// "Carried" binds ?1 = "Carried" and ?2 = "carried": with no row for the capital, row 1 gives the
// entry "carried" and row 4 adds "carry" as alsoFormOf. "went" without an entry has only row 2,
// "go", and ownEntry is false.
std::optional<Dictionary::WordMatch> Dictionary::findWordOrReading(const QString& word) const {
    if (!hasReadings()) {
        std::optional<BookEntry> entry = find(word);
        return entry ? std::optional(WordMatch{std::move(*entry), true, std::nullopt}) : std::nullopt;
    }
    Open& store = open();
    if (!store.wordOrReading) {
        // The word's first row, its lower case's, the reading's, in that order of preference, and
        // after them the entries the word and its lower case are also a form of, as entries. The
        // last column says which each row is (Row, below). A word in lower case skips the rows of
        // its lower case, which would repeat its own.
        QString select =
            QStringLiteral("select word, details, webdetails, kind, color, k from ("
                           " select * from (select word, details, webdetails, kind, color, 0 as k from word "
                           "  where word = ?1 order by rowid limit 1)"
                           " union all select * from (select word, details, webdetails, kind, color, 1 "
                           "  from word where word = ?2 and ?2 <> ?1 order by rowid limit 1)"
                           " union all select w.word, w.details, w.webdetails, w.kind, w.color, 2 "
                           "  from readings r join word w on w.rowid = r.entry where r.form = ?2");
        if (knowsFormsOfEntries())
            select += QStringLiteral(
                " union all select w.word, w.details, w.webdetails, w.kind, w.color, 3 "
                "  from entry_readings r join word w on w.rowid = r.entry where r.form = ?1"
                " union all select w.word, w.details, w.webdetails, w.kind, w.color, 4 "
                "  from entry_readings r join word w on w.rowid = r.entry where r.form = ?2 and ?2 <> ?1");
        // The outer select sorts the joined parts; union all by itself promises no order, and the
        // loop below depends on it.
        store.wordOrReading.emplace(store.db, select + QStringLiteral(") order by k"));
    }
    sql::Statement& select = *store.wordOrReading;
    select.reset();
    select.bindAll({word, word.toLower()});
    // These values must stay equal to the numbers in column k, and in this order: the comparisons
    // below use it.
    enum Row { Word, LowerCase, Reading, WordAsForm, LowerCaseAsForm };
    std::optional<WordMatch> match;
    int found = Reading;
    while (std::optional<BookEntry> entry = nextBookEntry(select)) {
        // Column 5 is k, right after the five columns of the entry; the statement still stands on
        // the row just read.
        const int row = select.value(5).toInt();
        if (!match) {
            if (row > Reading)
                break; // the form of an entry that is not there: a store out of step with itself
            match = WordMatch{std::move(*entry), row != Reading, std::nullopt};
            // The other entry must belong to the spelling that matched: row 3 for the word itself,
            // row 4 for its lower case. A reading that follows an own entry is passed over.
            found = row;
        } else if (match->ownEntry && row == (found == Word ? WordAsForm : LowerCaseAsForm)) {
            match->alsoFormOf = std::move(*entry);
            break;
        }
    }
    select.reset();
    return match;
}

std::optional<QString> Dictionary::lemmaOf(const QString& form) const {
    const auto lemma = valueOf(&Open::lemma, "select lemma from forms where form = ? limit 1", form);
    return lemma ? std::optional(lemma->toString()) : std::nullopt;
}

std::optional<int> Dictionary::rankOf(const QString& word) const {
    const auto rank = valueOf(&Open::rank, "select rank from ranks where word = ?", word);
    return rank ? std::optional(rank->toInt()) : std::nullopt;
}

ImportLookup lookUpAll(const Dictionary& dictionary, const QStringList& words, std::atomic<qsizetype>* done,
                       const std::atomic<bool>* stop) {
    ImportLookup lookup;
    for (const QString& word : words) {
        // Asked between words, so a word already begun is finished, and the words after it appear
        // in neither list.
        if (stop && *stop)
            break;
        // Counts before the look-up and from the counter's present value, so the caller sets the
        // start.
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
