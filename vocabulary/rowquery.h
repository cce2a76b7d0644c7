#pragma once

#include "vocabulary/fieldvalue.h"

#include <QStringList>
#include <QVector>

namespace kzw {

namespace sql {
class Database;
}

// A query whose first result row is read once (the settings queries `qrycss` and `qrycfg`).
class RowQuery final {
public:
    explicit RowQuery(QString statement);

    // Runs the statement on `db` and keeps the first row; throws StoreError on a rejected statement.
    void open(const sql::Database& db);
    bool isOpen() const { return m_open; }
    bool hasRow() const { return m_hasRow; }
    const QString& statement() const { return m_statement; }

    // The first row's value of `column`; null when the result is empty. Throws for an unknown column.
    FieldValue value(const QString& column) const;
    // The strict text of `column` (see fieldText).
    QString text(const QString& column) const { return fieldText(value(column), column); }

private:
    QString m_statement;
    QStringList m_columns;
    QVector<FieldValue> m_values;
    bool m_open = false;
    bool m_hasRow = false;
};

} // namespace kzw
