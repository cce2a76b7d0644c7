/*
 * Wraps the SQLite C interface so that failures to open, run, prepare, bind or step surface as
 * StoreError and handles are released by destructors. A Statement is compiled against a Database,
 * gets its parameters bound and is stepped row by row, the column readers looking at the current
 * row. A Transaction opens in its constructor and rolls back in its destructor unless commit()
 * went through. Both keep a reference to their Database, which must outlive them.
 */
#include "vocabulary/sqlite.h"

#include "vocabulary/storeerror.h"

#include <QCryptographicHash>

#include <sqlite3.h>

namespace kzw::sql {

namespace {

// Opening can leave no connection at all when memory runs out; the text then comes from the result
// code alone.
QString engineMessage(sqlite3* db, int rc) {
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// The engine's failure as it stands: its text is the message, until a caller tells it better.
StoreError engineFailure(const QString& message, int rc) {
    return StoreError(message, rc, message);
}

} // namespace

Database::Database(const QString& path, Mode mode)
    : m_path(path) {
    // Never create a missing store unless asked to. A connection is used by one thread at a time
    // (a store opened on a worker is handed over whole), so it needs no lock of its own around every
    // call: the grid and the export read each row through several calls.
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0));
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. Its message is copied
        // before the close frees it, and the close happens here because a constructor that throws
        // gets no destructor call.
        const QString message = engineMessage(m_db, rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(QStringLiteral("%1: %2").arg(message, path), rc, message);
    }
    // From here on calls return extended codes, so a caller comparing with a primary code masks
    // with 0xff, as openStore() does.
    sqlite3_extended_result_codes(m_db, 1);
}

Database::~Database() {
    sqlite3_close_v2(m_db);
}

void Database::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The error text belongs to SQLite, so it is copied before being freed; freeing null does
        // nothing.
        const QString message = error ? QString::fromUtf8(error) : engineMessage(m_db, rc);
        sqlite3_free(error);
        throw engineFailure(message, sqlite3_extended_errcode(m_db));
    }
}

void Database::setKey(const QString& password) {
    exec(QStringLiteral("PRAGMA key = ") + storeKeyLiteral(password));
}

void Database::setPassphrase(const QString& password) {
    exec(QStringLiteral("PRAGMA key = ") + quoteLiteral(password));
}

// The prefix and the hash are part of the store format: with either changed, stores keyed before
// would no longer open.
QByteArray storeKey(const QString& password) {
    const QByteArray material = QByteArrayLiteral("kzw settings key\n") + password.toUtf8();
    return QCryptographicHash::hash(material, QCryptographicHash::Sha256);
}

QString storeKeyLiteral(const QString& password) {
    return QStringLiteral("\"x'%1'\"").arg(QString::fromLatin1(storeKey(password).toHex()));
}

qint64 Database::changes() const {
    return sqlite3_changes(m_db);
}

QString Database::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

Statement::Statement(const Database& db, const QString& sql)
    : m_db(db) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        throw engineFailure(engineMessage(db.handle(), rc), rc);
    // Blank text or a lone comment compiles without error but yields no statement.
    if (!m_stmt)
        throw StoreError(QStringLiteral("The statement is empty"));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// SQLite accepts bindings before the first step or after reset(), not while a result is being
// read.
void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT has SQLite take its own copy, since `bytes` is gone when this case
            // ends; the text case below relies on the same.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw engineFailure(engineMessage(m_db.handle(), rc), rc);
}

void Statement::bindAll(const QVariantList& values) {
    // List position 0 goes to parameter 1. Parameters beyond the list's end keep what they had,
    // which is NULL on a new or reset statement.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The text is copied first, before another call on the connection can replace it. The reset
    // then ends the failed run.
    const QString message = engineMessage(m_db.handle(), rc);
    sqlite3_reset(m_stmt);
    throw engineFailure(message, rc);
}

// sqlite3_reset alone would keep the old bindings; clearing them makes a parameter that is not
// bound again NULL instead of the previous run's value.
void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const {
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QVariant Statement::value(int column) const {
    // The case follows the type of the stored value in this row, not the column's declared type,
    // so one column can give different QVariant types from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert the value to UTF-8
        // and change the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

QByteArrayView Statement::utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

// SQLite converts here: NULL reads as 0 and text as its leading number, so "12ab" gives 12. Where
// that matters, isNull() or integer() tells the cases apart.
qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::optional<qint64> Statement::integer(int column) const {
    if (sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString quoteLiteral(const QString& text) {
    QString escaped = text;
    // Doubling keeps a quote inside the literal: O'Brien becomes 'O''Brien'.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QVariant nullableInt(const Statement& row, int column) {
    return row.isNull(column) ? QVariant() : QVariant(int(row.int64(column)));
}

Transaction::Transaction(Database& db)
    : m_db(db) {
    // Taking the write lock now makes a busy database fail here rather than at the first write. If
    // this throws, the destructor does not run, so no rollback is tried.
    m_db.exec(QStringLiteral("begin immediate"));
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // An exception leaving a destructor would end the program. The rollback can fail simply
    // because SQLite has already rolled back by itself, as it may after a full disk.
    try {
        m_db.exec(QStringLiteral("rollback"));
    } catch (const StoreError&) {
    }
}

void Transaction::commit() {
    m_db.exec(QStringLiteral("commit"));
    // Set only after the commit succeeded, so that a failed one is still rolled back by the
    // destructor.
    m_done = true;
}

} // namespace kzw::sql
