#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kzw::sql {

// Owns one SQLCipher connection. Every failure becomes a StoreError with the engine's message.
class Database final {
public:
    enum class Mode { OpenExisting, Create, ReadOnly };

    Database(const QString& path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements that return no rows.
    void exec(const QString& sql);
    // Keys a store with `password`: SQLCipher is given the raw key derived from it (storeKey), so no
    // key derivation runs. Must come before the first read.
    void setKey(const QString& password);
    // Keys a store an earlier version wrote with the password itself, from which SQLCipher derives
    // the key (some tens of milliseconds).
    void setPassphrase(const QString& password);
    qint64 changes() const;
    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }
    QString lastError() const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// Owns one prepared statement of a Database.
class Statement final {
public:
    Statement(const Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds a value to the 1-based parameter; a null QVariant binds SQL NULL.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // Advances to the next row; false when the result is exhausted.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of a result column as written in the table's schema (empty for expressions).
    QString declaredType(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    // The column's value when it is stored as an integer.
    std::optional<qint64> integer(int column) const;
    // A column's text as stored (UTF-8), without a copy: valid until the statement steps, resets or
    // goes. A null view (isNull()) for SQL NULL; empty text gives an empty view that is not null.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;

private:
    const Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A nullable integer column (a level, a grade): a null QVariant for SQL NULL, else an int.
QVariant nullableInt(const Statement& row, int column);

// A write transaction ("begin immediate") that is rolled back unless committed.
class Transaction final {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// The raw SQLCipher key (32 bytes) of a store keyed with `password`: SHA-256 of
// "kzw settings key\n" and the password, so a tool can open the store too.
QByteArray storeKey(const QString& password);
// The key pragma's value for that key: x'<64 hex digits>' in double quotes.
QString storeKeyLiteral(const QString& password);

// Quotes a text as an SQL string literal.
QString quoteLiteral(const QString& text);
// Quotes an identifier (column or table name).
QString quoteIdentifier(const QString& name);

} // namespace kzw::sql
