#include "vocabulary/store.h"

#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <unistd.h>

namespace kzw {

namespace {

// Every SQLite file begins with this header, unless it is encrypted.
constexpr char PlainHeader[] = "SQLite format 3";
// The smallest page a database file can have: anything shorter holds no database.
constexpr qint64 SmallestPage = 512;

// Whether the file can hold a database at all. SQLite takes an empty file for an empty database and
// would write a fresh one into it, so this is decided before the engine sees the file.
bool looksLikeStore(const QString& path, bool keyed) {
    QFile file(path);
    if (file.size() < SmallestPage || !file.open(QIODevice::ReadOnly))
        return false;
    if (keyed)
        return true; // the key check below reads the first page
    const QByteArray header = file.read(sizeof PlainHeader);
    return header == QByteArray(PlainHeader, sizeof PlainHeader);
}

} // namespace

std::unique_ptr<sql::Database> openStore(const QString& path, const QString& password) {
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("数据文件不存在：%1").arg(path));
    if (!looksLikeStore(path, !password.isEmpty()))
        throw StoreError(QStringLiteral("数据文件已损坏或不是数据库：%1").arg(path));
    const bool writable = storeIsWritable(path);
    // A read first: a wrong key or a damaged file fails here, before anything could be written.
    const auto keyedWith = [&](bool passphrase) {
        auto db = std::make_unique<sql::Database>(path, writable ? sql::Database::Mode::OpenExisting
                                                                 : sql::Database::Mode::ReadOnly);
        if (!password.isEmpty())
            passphrase ? db->setPassphrase(password) : db->setKey(password);
        db->exec(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
        return db;
    };
    try {
        std::unique_ptr<sql::Database> db;
        try {
            db = keyedWith(false);
        } catch (const StoreError& error) {
            if (password.isEmpty() || (error.engineCode() & 0xff) != SQLITE_NOTADB)
                throw;
            db = keyedWith(true); // a store an earlier version keyed with the password itself
        }
        if (!writable) {
            // In exclusive locking mode the next read's shared lock is kept until the store closes.
            db->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM sqlite_master;"));
            return db;
        }
        // With locking_mode=EXCLUSIVE a mere read keeps only a shared lock that others can share;
        // an exclusive transaction takes the lock for real and the mode keeps it after COMMIT.
        db->exec(QStringLiteral(
            "PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"));
        return db;
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法打开数据文件"), path, error);
    }
}

bool storeIsWritable(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
}

} // namespace kzw
