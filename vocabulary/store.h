#pragma once

#include <QString>

#include <memory>

namespace kzw {

namespace sql {
class Database;
}

// Opens an existing store file for exclusive, single-user use.
//
// The file is never created. With a non-empty password the file is keyed (SQLCipher) first. The
// exclusive lock is taken at once and kept until the store is closed, so no other process can read
// the file while it is open. A file the user may not write (or in a folder the user may not write,
// where its journal would go) is opened read-only instead and never written; it keeps a shared
// lock, so no other process can change it while it is open. Throws StoreError when the file is
// missing, is not a database, the password does not fit or another process holds the file.
std::unique_ptr<sql::Database> openStore(const QString& path, const QString& password = {});

// Whether the user may write a store file in place: the file and its folder (its journal goes there).
bool storeIsWritable(const QString& path);

} // namespace kzw
