/*
 * Runs one statement and copies its first row, so values can be looked up by column name after the
 * statement is gone.
 */
#include "vocabulary/rowquery.h"

#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

namespace kzw {

RowQuery::RowQuery(QString statement)
    : m_statement(std::move(statement)) {}

void RowQuery::open(const sql::Database& db) {
    // Cleared first, so that value() refuses to answer if the statement throws.
    m_open = false;
    m_columns.clear();
    m_values.clear();
    sql::Statement stmt(db, m_statement);
    m_hasRow = stmt.step();
    // Columns are kept even without a row: a known name then reads as null.
    for (int i = 0; i < stmt.columnCount(); ++i) {
        m_columns << stmt.columnName(i);
        m_values << makeFieldValue(m_hasRow ? stmt.value(i) : QVariant(), stmt.declaredType(i));
    }
    m_open = true;
}

FieldValue RowQuery::value(const QString& column) const {
    if (!m_open)
        throw StoreError(QStringLiteral("查询没有打开"));
    const auto index = columnPosition(m_columns, column);
    if (index < 0)
        throw StoreError(QStringLiteral("找不到字段“%1”").arg(column));
    return m_values.at(index);
}

} // namespace kzw
