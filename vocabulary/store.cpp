#include "vocabulary/store.h"

#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

#include <QFileInfo>

namespace kzw {

std::unique_ptr<sql::Database> openStore(const QString& path, const QString& password) {
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("The store file does not exist: %1").arg(path));
    auto db = std::make_unique<sql::Database>(path, sql::Database::Mode::OpenExisting);
    if (!password.isEmpty())
        db->setKey(password);
    // With locking_mode=EXCLUSIVE a mere read keeps only a shared lock that others can share;
    // an exclusive transaction takes the lock for real and the mode keeps it after COMMIT.
    db->exec(QStringLiteral("PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"));
    return db;
}

} // namespace kzw
