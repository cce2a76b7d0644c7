/*
 * Steers the live query behind the word list: load() sets a base statement and the filters derive
 * narrower ones from it, so the base survives them. A change of list closes the query, swaps its
 * statement and opens it again. Row look-ups go through the query, while rowIdOfWord() and
 * forEachWord() ask the store themselves and so reach words the list leaves out. showOver() or
 * showBookOver() has to supply the store before a list can be loaded or filtered.
 */
#include "vocabulary/wordlist.h"

#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordquery.h"

namespace kzw {

namespace {

const QString WordColumn = QStringLiteral("word");
const QString DetailsColumn = QStringLiteral("details");
const QString WebDetailsColumn = QStringLiteral("webdetails");

} // namespace

QString countText(int rows) {
    return QString::number(rows) + QStringLiteral("个词条");
}

QString noOpenListMessage() {
    return QStringLiteral("没有打开的词汇列表");
}

WordList::WordList()
    : m_query(std::make_unique<WordQuery>()) {
    m_query->setObjectName(QStringLiteral("qrytemp"));
    m_query->setStatement(QString::fromUtf16(DesignWordStatement));
}

WordList::~WordList() = default;

// The query is closed first because setDatabase() throws on an open one. The cached look-up is
// dropped because a prepared statement belongs to the store it was made on.
void WordList::showOver(sql::Database& store) {
    m_query->close();
    m_wordLookup.reset();
    m_store = &store;
    m_query->setDatabase(&store);
    m_query->open();
}

void WordList::showBookOver(sql::Database& store) {
    m_query->close();
    m_query->setStatement(m_base.text, m_base.parameters);
    showOver(store);
}

void WordList::reopen() {
    m_query->close();
    m_wordLookup.reset();
    m_query->open();
}

bool WordList::isOpen() const {
    return m_query->isOpen();
}

int WordList::rowCount() const {
    return m_query->rowCount();
}

void WordList::adoptDesignStatement() {
    m_base = {m_query->statementText(), m_query->parameters()};
}

int WordList::load(const QString& letter) {
    m_query->close();
    // m_base changes before open(), so a statement that fails to open leaves the list closed but
    // remains the base for later filters.
    m_base = letterStatement(letter);
    m_query->setStatement(m_base.text, m_base.parameters);
    m_query->open();
    return m_query->rowCount();
}

int WordList::filterByLevel(int color) {
    if (color == level::Missed)
        return filterMissed(QDateTime::currentDateTime());
    m_query->close();
    // Built from m_base, not from the text now in the query: filtering by level 1 and then by 2
    // starts again from the whole letter group.
    const WordStatement filtered = levelStatement(m_base, color);
    m_query->setStatement(filtered.text, filtered.parameters);
    m_query->open();
    return m_query->rowCount();
}

int WordList::filterMissed(const QDateTime& now) {
    constexpr int Days = 30;    // today and the 30 days before it
    constexpr int Failures = 8; // a word failed this often is missed for good (a "leech")
    // Asked before the list is closed, so a failure here leaves the shown list open. With `now` on
    // 31 March the cut-off is the start of 1 March; without a history the set is empty.
    const QSet<QString> words = m_history
                                    ? m_history->missedWords(now.date().addDays(-Days).startOfDay(), Failures)
                                    : QSet<QString>();
    m_query->close();
    // A temp table lives as long as its SQLite connection, so a second filter on the same store
    // finds the old one and has to empty it.
    m_store->exec(QStringLiteral("create temp table if not exists missed (word text primary key); "
                                 "delete from temp.missed;"));
    sql::Statement insert(*m_store, QStringLiteral("insert or ignore into temp.missed values (?)"));
    for (const QString& word : words) {
        insert.reset();
        insert.bind(1, word);
        insert.step();
    }
    const WordStatement filtered = levelStatement(m_base, level::Missed);
    m_query->setStatement(filtered.text, filtered.parameters);
    m_query->open();
    return m_query->rowCount();
}

ExportResult WordList::exportTo(const ExportTarget& target) {
    if (!m_query->isOpen()) {
        ExportResult result;
        result.error = noOpenListMessage();
        return result;
    }
    return exportWordList(*m_query, target.path, target.format);
}

WordEntry WordList::entryAt(int row) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    const auto values = m_query->valuesAt(row, {WordColumn, DetailsColumn, WebDetailsColumn});
    return {values[0], values[1], values[2]};
}

WordEntry WordList::entry(qint64 rowId) const {
    if (!m_query->isOpen())
        throw StoreError(noOpenListMessage());
    const auto values = m_query->valuesOfId(rowId, {WordColumn, DetailsColumn, WebDetailsColumn});
    // For plain columns valuesOfId() answers an unknown row id with nulls, not an exception, so a
    // null word is the sign of a missing row.
    if (values[0].value.isNull())
        throw StoreError(QStringLiteral("词汇中已经没有这个单词"));
    return {values[0], values[1], values[2]};
}

qint64 WordList::rowIdAt(int row) const {
    if (!m_query->isOpen() || row < 0 || row >= m_query->rowCount())
        throw StoreError(noOpenListMessage());
    return m_query->rowIdAt(row);
}

std::vector<qint64> WordList::rowIdsOf(const std::vector<int>& rows) const {
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const int row : rows)
        ids.push_back(m_query->rowIdAt(row));
    return ids;
}

std::optional<qint64> WordList::rowIdOfWord(const QString& word) const {
    if (!m_store)
        return std::nullopt;
    if (!m_wordLookup)
        m_wordLookup = std::make_unique<sql::Statement>(
            *m_store, QStringLiteral("select rowid from word where word = ? order by rowid limit 1"));
    m_wordLookup->reset();
    m_wordLookup->bind(1, word);
    std::optional<qint64> id;
    if (m_wordLookup->step())
        id = m_wordLookup->int64(0);
    // SQLite keeps a read open on the store until a half-read statement is reset.
    m_wordLookup->reset();
    return id;
}

void WordList::forEachWord(const std::function<bool(qint64, const QString&)>& visit) const {
    if (!m_store)
        return;
    sql::Statement rows(*m_store, QStringLiteral("select rowid, word from word order by rowid"));
    while (rows.step()) {
        // Rows with a null word are passed over without ending the walk.
        if (!rows.isNull(1) && !visit(rows.int64(0), rows.value(1).toString()))
            return;
    }
}

void WordList::rowWritten(qint64 rowId) {
    m_query->rowWritten(rowId);
}

} // namespace kzw
