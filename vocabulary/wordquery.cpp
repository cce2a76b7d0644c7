#include "vocabulary/wordquery.h"

#include "common/text.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

#include <algorithm>

namespace kzw {

using namespace Qt::StringLiterals;

namespace {

constexpr int WholeRow = -1;

// For "select word, level from word where level=1;" selectList is "word, level" and rest is "
// where level=1". The leading blank stays, so rest can be appended straight after a table name.
struct ParsedStatement {
    QString selectList;
    QString rest;
};

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

qsizetype skipSpace(QStringView text, qsizetype at) {
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

// Where the keyword `word` that stands at `at` in `text` (in any case, not followed by a letter, a
// digit or '_') ends; -1 when it does not stand there.
qsizetype keywordEnd(QStringView text, qsizetype at, QLatin1StringView word) {
    if (at > text.size() || !text.sliced(at).startsWith(word, Qt::CaseInsensitive))
        return -1;
    const qsizetype end = at + word.size();
    return end < text.size() && isWordCharacter(text[end]) ? -1 : end;
}

// Where the keyword ends when it stands at `at` and blank space follows it; -1 otherwise.
qsizetype keywordThenSpace(QStringView text, qsizetype at, QLatin1StringView word) {
    const qsizetype end = keywordEnd(text, at, word);
    return end >= 0 && end < text.size() && text[end].isSpace() ? end : -1;
}

// Splits "select <list> from word <rest>" (keywords in any case, any blank space between them) at
// the first "from word"; the rest keeps conditions and ordering as written. Read by hand: the
// list opens on the window's way up, and a pattern engine would be loaded for it alone.
bool parseWordStatement(const QString& sql, ParsedStatement& out) {
    const QStringView text(sql);
    const qsizetype select = keywordThenSpace(text, skipSpace(text, 0), "select"_L1);
    if (select < 0)
        return false;
    const qsizetype list = skipSpace(text, select);
    for (qsizetype at = list; at < text.size(); ++at) {
        if (!text[at].isSpace())
            continue;
        const qsizetype from = keywordThenSpace(text, skipSpace(text, at), "from"_L1);
        const qsizetype table = from < 0 ? -1 : keywordEnd(text, skipSpace(text, from), "word"_L1);
        if (table < 0)
            continue;
        out.selectList = text.sliced(list, at - list).toString();
        // A trailing terminator would end the statement before an added ordering clause.
        qsizetype end = text.size();
        while (end > table && (text[end - 1].isSpace() || text[end - 1] == u';'))
            --end;
        out.rest = text.sliced(table, end - table).toString();
        return true;
    }
    return false;
}

// Whether the rest orders, limits or groups the rows itself: "order by", "limit" or "group by"
// anywhere as whole words.
bool hasOwnOrdering(QStringView rest) {
    for (qsizetype at = 0; at < rest.size(); ++at) {
        if (at > 0 && isWordCharacter(rest[at - 1]))
            continue;
        if (keywordEnd(rest, at, "limit"_L1) >= 0)
            return true;
        for (const auto first : {"order"_L1, "group"_L1}) {
            const qsizetype end = keywordThenSpace(rest, at, first);
            if (end >= 0 && keywordEnd(rest, skipSpace(rest, end), "by"_L1) >= 0)
                return true;
        }
    }
    return false;
}

// Whether every item of the select list is a plain column name or "*".
bool isPlainColumnList(const QString& list) {
    const auto isNameCharacter = [](QChar c) { return isAsciiLetterOrDigit(c) || c == u'_'; };
    for (QStringView part : QStringView(list).split(u',')) {
        part = part.trimmed();
        if (part == u"*")
            continue;
        if (part.isEmpty() || part[0].isDigit() || !std::all_of(part.begin(), part.end(), isNameCharacter))
            return false;
    }
    return true;
}

} // namespace

WordQuery::WordQuery(QObject* parent)
    : QObject(parent) {}

WordQuery::~WordQuery() = default;

void WordQuery::setDatabase(sql::Database* db) {
    if (isOpen())
        throw StoreError(QStringLiteral("查询已打开，不能更换数据库"));
    m_db = db;
}

void WordQuery::setStatement(const QString& text, const QVariantList& parameters) {
    m_lines.clear();
    m_lines << text;
    m_parameters = parameters;
}

QString WordQuery::statementText() const {
    QString text;
    for (const auto& line : m_lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// Drops the cached statements with the rows, so none outlives a change of store. The statement
// text and its parameters stay, which lets open() run them again.
void WordQuery::clearResult() {
    m_open = false;
    m_columns.clear();
    m_longText.clear();
    m_selectList.clear();
    m_rowIds.clear();
    m_rowIds.shrink_to_fit();
    m_valueStatements.clear();
    m_listStatements.clear();
    m_rangeStatements.clear();
}

void WordQuery::close() {
    if (!isOpen())
        return;
    emit resultAboutToChange();
    clearResult();
    emit resultChanged();
}

void WordQuery::open() {
    if (!m_db)
        throw StoreError(QStringLiteral("查询没有连接数据库"));
    close();
    const QString sql = m_lines.join(QLatin1String("\r\n"));

    // Prepare the statement as written first, so the engine judges it and names its columns.
    sql::Statement probe(*m_db, sql);
    ParsedStatement parsed;
    if (!parseWordStatement(sql, parsed))
        throw StoreError(QStringLiteral("不是“select ... from word ...”形式的语句：%1").arg(sql));

    const QString idSql = QStringLiteral("select rowid from word") + parsed.rest;
    m_idsInOrder = !hasOwnOrdering(parsed.rest);
    sql::Statement ids(*m_db, idSql);
    ids.bindAll(m_parameters);
    std::vector<qint64> rowIds;
    while (ids.step())
        rowIds.push_back(ids.int64(0));
    // Without an order of its own the list is in rowid order. Sorted here rather than by the engine:
    // unordered, it may read the row ids from an index of the word, a small fraction of the table's
    // pages. An index on the filter's column gives them in order already.
    if (m_idsInOrder && !std::is_sorted(rowIds.cbegin(), rowIds.cend()))
        std::sort(rowIds.begin(), rowIds.end());

    emit resultAboutToChange();
    for (int i = 0; i < probe.columnCount(); ++i) {
        m_columns << probe.columnName(i);
        m_longText.push_back(isLongTextType(probe.declaredType(i)));
    }
    m_selectList = parsed.selectList;
    m_plainColumns = isPlainColumnList(parsed.selectList);
    m_rowIds = std::move(rowIds);
    m_open = true;
    emit resultChanged();
}

bool WordQuery::hasColumn(const QString& column) const {
    return columnPosition(m_columns, column) >= 0;
}

int WordQuery::columnIndex(const QString& column) const {
    if (!isOpen())
        throw StoreError(QStringLiteral("查询没有打开"));
    const auto index = columnPosition(m_columns, column);
    if (index < 0)
        throw StoreError(QStringLiteral("找不到字段“%1”").arg(column));
    return int(index);
}

// Computed lists share one statement under the key WholeRow, which no column index can equal, and
// callers pick the column by its position. The statement may still stand on an earlier row, so
// callers reset it before binding.
sql::Statement& WordQuery::valueStatement(int index) const {
    // A plain column is read on its own, so long columns are not loaded for a short one.
    const int key = m_plainColumns ? index : WholeRow;
    auto found = m_valueStatements.find(key);
    if (found != m_valueStatements.end())
        return **found;
    const QString list = m_plainColumns ? sql::quoteIdentifier(m_columns.at(index)) : m_selectList;
    auto stmt = std::make_shared<sql::Statement>(
        *m_db, QStringLiteral("select %1 from word where rowid=?").arg(list));
    m_valueStatements.insert(key, stmt);
    return *stmt;
}

FieldValue WordQuery::valueAt(int row, const QString& column) const {
    const int index = columnIndex(column);
    if (row < 0 || row >= rowCount())
        return makeFieldValue(QVariant(), m_longText[size_t(index)]);
    sql::Statement& stmt = valueStatement(index);
    stmt.reset();
    stmt.bind(1, m_rowIds[size_t(row)]);
    QVariant raw;
    if (stmt.step())
        raw = stmt.value(m_plainColumns ? 0 : index);
    stmt.reset();
    return makeFieldValue(raw, m_longText[size_t(index)]);
}

// Keeps the order asked for, so result column i belongs to columns[i]. With result columns word,
// details and a request for details, word, `indexes` becomes 1, 0.
QString WordQuery::selectListFor(const QStringList& columns, QList<int>& indexes) const {
    QStringList names;
    indexes.clear();
    for (const auto& column : columns) {
        indexes << columnIndex(column);
        names << sql::quoteIdentifier(m_columns.at(indexes.back()));
    }
    return names.join(u',');
}

std::vector<FieldValue> WordQuery::valuesAt(int row, const QStringList& columns) const {
    if (!m_plainColumns || row < 0 || row >= rowCount()) {
        std::vector<FieldValue> values;
        for (const auto& column : columns)
            values.push_back(valueAt(row, column));
        return values;
    }
    return valuesOfId(m_rowIds[size_t(row)], columns);
}

std::vector<FieldValue> WordQuery::valuesOfId(qint64 rowId, const QStringList& columns) const {
    if (!m_plainColumns) {
        const int row = rowOfId(rowId);
        if (row < 0)
            throw StoreError(QStringLiteral("当前列表中没有这个单词"));
        std::vector<FieldValue> values;
        for (const auto& column : columns)
            values.push_back(valueAt(row, column));
        return values;
    }
    QList<int> indexes;
    const QString list = selectListFor(columns, indexes);
    // If preparing throws, the entry stays null and the next call tries again.
    auto& stmt = m_listStatements[list];
    if (!stmt)
        stmt = std::make_shared<sql::Statement>(
            *m_db, QStringLiteral("select %1 from word where rowid=?").arg(list));
    stmt->reset();
    stmt->bind(1, rowId);
    const bool found = stmt->step();
    std::vector<FieldValue> values;
    for (int i = 0; i < columns.size(); ++i)
        values.push_back(makeFieldValue(found ? stmt->value(i) : QVariant(), m_longText[size_t(indexes[i])]));
    stmt->reset();
    return values;
}

void WordQuery::rowWritten(qint64 rowId) {
    if (const int row = rowOfId(rowId); row >= 0)
        emit rowChanged(row);
}

int WordQuery::rowOfId(qint64 rowId) const {
    if (m_idsInOrder) {
        // In ids 2, 5, 9 a search for 6 stops at 9, which differs, and gives -1. Without rowid
        // order a binary search could miss listed ids, hence the linear one below.
        const auto found = std::lower_bound(m_rowIds.begin(), m_rowIds.end(), rowId);
        return found != m_rowIds.end() && *found == rowId ? int(found - m_rowIds.begin()) : -1;
    }
    const auto any = std::find(m_rowIds.begin(), m_rowIds.end(), rowId);
    return any == m_rowIds.end() ? -1 : int(any - m_rowIds.begin());
}

// m_row is null in the `missing` row of visitBlock(), which is how absent rows read as nulls.
// m_columns translates the asked position into the statement's own column.
std::optional<qint64> WordQuery::BlockRow::integer(int column) const {
    return m_row ? m_row->integer(m_columns->at(column)) : std::nullopt;
}

QByteArrayView WordQuery::BlockRow::utf8(int column) const {
    return m_row ? m_row->utf8(m_columns->at(column)) : QByteArrayView();
}

QVariant WordQuery::BlockRow::value(int column) const {
    return m_row ? m_row->value(m_columns->at(column)) : QVariant();
}

// The cached statement is being stepped while `visit` runs, so the visitor must not start another
// block for the same columns on this query: that would reset the scan under way.
void WordQuery::visitBlock(int firstRow, int count, const QStringList& columns, const BlockVisitor& visit) const {
    // Offsets count from the clamped first row. In a list of 10 rows, first row 8 with count 5
    // gives 2 rows; a start past the end gives none.
    firstRow = qMax(0, firstRow);
    count = qMin(count, rowCount() - firstRow);
    if (count <= 0)
        return;
    const auto begin = m_rowIds.begin() + firstRow;
    BlockRow row;
    const BlockRow missing;

    // A list of computed columns: each row through the statement of the whole row.
    if (!m_plainColumns) {
        QList<int> indexes;
        for (const QString& column : columns)
            indexes << columnIndex(column);
        sql::Statement& stmt = valueStatement(indexes.isEmpty() ? 0 : indexes.first());
        row.m_columns = &indexes;
        for (int i = 0; i < count; ++i) {
            stmt.reset();
            stmt.bind(1, begin[i]);
            row.m_row = &stmt;
            visit(i, stmt.step() ? row : missing);
        }
        stmt.reset();
        return;
    }

    QList<int> indexes;
    const QString list = selectListFor(columns, indexes);
    QList<int> statementColumns;
    for (int i = 0; i < columns.size(); ++i)
        statementColumns << i + 1; // after the rowid
    row.m_columns = &statementColumns;
    const auto [low, high] = std::minmax_element(begin, begin + count);

    // Rows scattered over the table are cheaper one by one than with a long scan.
    if (*high - *low >= qint64(count) * 4 + 64) {
        // A block of 50 rows comes here once its rowids span 264 or more (50 * 4 + 64). The
        // "rowid," prefix keeps this statement apart from the one valuesOfId() caches for the same
        // columns, whose positions are one lower.
        auto& one = m_listStatements[QStringLiteral("rowid,") + list];
        if (!one)
            one = std::make_shared<sql::Statement>(
                *m_db, QStringLiteral("select rowid,%1 from word where rowid=?").arg(list));
        row.m_row = one.get();
        for (int i = 0; i < count; ++i) {
            one->reset();
            one->bind(1, begin[i]);
            visit(i, one->step() ? row : missing);
        }
        one->reset();
        return;
    }

    auto& stmt = m_rangeStatements[list];
    if (!stmt)
        stmt = std::make_shared<sql::Statement>(
            *m_db, QStringLiteral("select rowid,%1 from word where rowid between ? and ?").arg(list));
    row.m_row = stmt.get();
    const bool inOrder = std::is_sorted(begin, begin + count);
    // Ids 10, 11, 12 span 2, which is count - 1, so position is simply id - 10. Order is checked
    // too, since 12, 10, 11 has the same span.
    const bool consecutive = inOrder && *high - *low == count - 1;
    // Where in the block each wanted rowid goes; a run of consecutive rowids needs no table.
    QHash<qint64, int> wanted;
    if (!consecutive) {
        wanted.reserve(count);
        for (int i = 0; i < count; ++i)
            wanted.insert(begin[i], i);
    }
    std::vector<bool> seen(size_t(count), false);
    int next = 0; // in a list in rowid order, rows the table lacks are handed on in their place
    stmt->reset();
    stmt->bind(1, *low);
    stmt->bind(2, *high);
    while (stmt->step()) {
        const qint64 id = stmt->int64(0);
        int position = int(id - *low);
        if (!consecutive) {
            // For wanted ids 10, 12, 15 the scan also meets 11, 13 and 14 if the table has them;
            // they are not in this block.
            const auto found = wanted.constFind(id);
            if (found == wanted.constEnd())
                continue;
            position = *found;
        }
        if (inOrder) {
            // If 11 of 10, 11, 12 was deleted since open(), the scan goes from 10 to 12 at
            // position 2, and offset 1 is first handed on as missing.
            for (; next < position; ++next) {
                seen[size_t(next)] = true;
                visit(next, missing);
            }
            next = position + 1;
        }
        seen[size_t(position)] = true;
        visit(position, row);
    }
    stmt->reset();
    // Covers what the scan could not report: absent rows at the end of an ordered block, or
    // anywhere in an unordered one. Each offset is thus visited once.
    for (int i = 0; i < count; ++i) {
        if (!seen[size_t(i)])
            visit(i, missing);
    }
}

} // namespace kzw
