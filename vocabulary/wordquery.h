#pragma once

#include "vocabulary/fieldvalue.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <functional>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
class Statement;
} // namespace sql

// The live word query (`qrytemp`): a statement over table `word` whose result rows stay tied to
// their table rows (by rowid), so a row written elsewhere can be told to the grid showing it. It
// only reads: a level is written by the session (VocabularySession::setLevel), and the list's current
// row is the grid's selection.
//
// Only the identity (rowid) of each result row is held in memory; column values are read from the
// store when asked for. The statement must have the form "select <columns> from word <rest>"; the
// rows keep the order that statement gives (the table's stored order when it has no ordering clause).
class WordQuery final : public QObject {
    Q_OBJECT
public:
    explicit WordQuery(QObject* parent = nullptr);
    ~WordQuery() override;

    // Binds the query to a store (not owned); the query must be closed.
    void setDatabase(sql::Database* db);

    // Replaces the statement: the line list is cleared and `text` added as its one line, with the
    // values of its `?` parameters.
    void setStatement(const QString& text, const QVariantList& parameters = {});
    // The statement's lines joined, each followed by CR LF.
    QString statementText() const;
    const QVariantList& parameters() const { return m_parameters; }

    // Runs the statement. On failure the query stays closed.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return int(m_rowIds.size()); }

    const QStringList& columns() const { return m_columns; }
    bool hasColumn(const QString& column) const;
    // Whether a column is declared as long text: a null there reads as empty text (see FieldValue).
    bool isLongText(const QString& column) const { return m_longText[size_t(columnIndex(column))]; }

    // A value of a row, read from the store at each call.
    FieldValue valueAt(int row, const QString& column) const;
    // Several columns of one row in a single look-up.
    std::vector<FieldValue> valuesAt(int row, const QStringList& columns) const;
    // The same for a word given by its table row id, listed or not (lists of plain columns; other
    // lists reach only the words they hold). Null values when there is no such word.
    std::vector<FieldValue> valuesOfId(qint64 rowId, const QStringList& columns) const;
    // The table row id of a list row, and the list row of a table row id (-1 when not listed).
    qint64 rowIdAt(int row) const { return m_rowIds.at(size_t(row)); }
    int rowOfId(qint64 rowId) const;
    // One row of a block as the engine hands it over, read without going through FieldValue: the
    // asked columns by their position in the list asked for. A row the table no longer holds reads
    // as nulls. Valid during the visit only.
    class BlockRow {
    public:
        std::optional<qint64> integer(int column) const; // when stored as an integer
        QByteArrayView utf8(int column) const;           // as Statement::utf8: a null view for null
        QVariant value(int column) const;                // null QVariant for null
    private:
        friend class WordQuery;
        const sql::Statement* m_row = nullptr;
        const QList<int>* m_columns = nullptr; // the statement's column of each asked column
    };
    // The rows of a block handed to `visit` as the engine reads them: in list order when the list is
    // in rowid order (a statement without an order of its own), otherwise in any order; `offset`
    // says where each goes. The grid's pages and the export go through this, read with one range
    // scan where the rows lie close together in the table.
    using BlockVisitor = std::function<void(int offset, const BlockRow& row)>;
    void visitBlock(int firstRow, int count, const QStringList& columns, const BlockVisitor& visit) const;

    // The row with table row id `rowId` was written from outside the list: rowChanged tells the
    // grid when the list shows it.
    void rowWritten(qint64 rowId);

signals:
    void resultAboutToChange();
    void resultChanged();
    void rowChanged(int row);

private:
    int columnIndex(const QString& column) const;
    // The quoted select list for `columns`, with each column's position in the result.
    QString selectListFor(const QStringList& columns, QList<int>& indexes) const;
    sql::Statement& valueStatement(int columnIndex) const;
    void clearResult();

    sql::Database* m_db = nullptr;
    QStringList m_lines;
    QVariantList m_parameters;
    bool m_open = false;

    QStringList m_columns;
    std::vector<bool> m_longText; // per column: declared as a long-text type
    QString m_selectList;         // the statement's column list as written
    bool m_idsInOrder = true;     // the list is in rowid order (its statement sets no order of its own)
    bool m_plainColumns = false;  // each column of the list is a plain table column (or "*")
    std::vector<qint64> m_rowIds;
    // Prepared look-ups by rowid, one per column (or one for the whole row), made on first use.
    mutable QHash<int, std::shared_ptr<sql::Statement>> m_valueStatements;
    mutable QHash<QString, std::shared_ptr<sql::Statement>> m_listStatements;
    mutable QHash<QString, std::shared_ptr<sql::Statement>> m_rangeStatements;
};

} // namespace kzw
