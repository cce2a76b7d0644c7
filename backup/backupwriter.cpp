#include "backup/backupwriter.h"

#include "backup/manifest.h"
#include "common/heaptrim.h"
#include "common/privatefolder.h"
#include "vocabulary/durablefile.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace kzw::backup {

namespace {

// How long a copy waits for a write of another connection (the history's, a sync's) to end.
constexpr auto LockWait = std::chrono::seconds(5);

QString sameFile(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Copies the whole of `from` into `to` (a new file or an in-memory database), trying again while
// another connection writes. Throws StoreError.
void copyDatabase(const sql::Database& from, sql::Database& to) {
    const auto giveUp = std::chrono::steady_clock::now() + LockWait;
    for (;;) {
        sqlite3_backup* copy = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!copy)
            throw StoreError(QStringLiteral("无法备份 %1：%2").arg(from.path(), to.lastError()));
        const int stepped = sqlite3_backup_step(copy, -1);
        const int finished = sqlite3_backup_finish(copy);
        if (stepped == SQLITE_DONE && finished == SQLITE_OK)
            return;
        const bool locked = stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED;
        if (!locked || std::chrono::steady_clock::now() > giveUp)
            throw StoreError(QStringLiteral("无法备份 %1：%2")
                                 .arg(from.path(), QString::fromUtf8(sqlite3_errstr(stepped))));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

qint64 countRows(const QString& store, const QString& table) {
    if (!QFileInfo::exists(store))
        return 0;
    try {
        sql::Database db(store, sql::Database::Mode::ReadOnly);
        sql::Statement count(db, QStringLiteral("select count(*) from ") + sql::quoteIdentifier(table));
        return count.step() ? count.int64(0) : 0;
    } catch (const StoreError&) {
        return 0; // a history never written, a store without the table
    }
}

// A name of its own for a backup made at `at`: its time, and a number after it for a second one in
// the same second.
QString freeName(const QDir& folder, const QDateTime& at) {
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stamp;
    for (int n = 2; folder.exists(name) || folder.exists(QStringLiteral(".making-") + name); ++n)
        name = stamp + QStringLiteral("-%1").arg(n);
    return name;
}

// What tells a file's content apart while no connection of ours writes it: every write changes
// its time or size, and a file put in its place has another inode.
QString sourceStamp(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2:%3.%4")
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
}

// Makes `target` the same file as `shared` of an earlier backup; false when the file system cannot.
bool linkTo(const QString& shared, const QString& target) {
    const QString linked = target + QStringLiteral(".link");
    QFile::remove(target);
    if (::link(QFile::encodeName(shared).constData(), QFile::encodeName(linked).constData()) != 0)
        return false;
    renameDurably(linked, target);
    return true;
}

// Copies `file` to `target` in the backup being made; returns its record. A file the newest backup
// (`previous`) holds unchanged is shared with it instead: one file on disk for both.
BackedUpFile backUpOne(const LearnerFile& file, const BackupSources& sources, const QString& target,
                       const BackupInfo* previous) {
    if (const QString problem = makePrivateFolder(QFileInfo(target).absolutePath()); !problem.isEmpty())
        throw StoreError(problem);
    const BackedUpFile* before = previous ? previous->file(file.name) : nullptr;
    sql::Database* held = file.store ? sources.copyOf(file.path) : nullptr;
    // A store this process holds may change without its file's stamp saying so yet.
    const QString stamp = held ? QString() : sourceStamp(file.path);
    if (before && !stamp.isEmpty() && before->source == stamp &&
        linkTo(previous->filePath(file.name), target))
        return *before; // a book not opened since, a settings file not written since
    if (!file.store) {
        copyDurably(file.path, target);
    } else {
        sql::Database to(target, sql::Database::Mode::Create);
        // A new file in a folder not yet in place: flushed once, whole, below.
        to.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
        if (held) {
            copyDatabase(*held, to);
        } else {
            sql::Database from(file.path, sql::Database::Mode::ReadOnly);
            sqlite3_busy_timeout(from.handle(), int(std::chrono::milliseconds(LockWait).count()));
            copyDatabase(from, to);
        }
    }
    if (file.store) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        syncFile(target);
    }
    BackedUpFile record{file.name,          file.store, file.shipped, QFileInfo(target).size(),
                        fileDigest(target), stamp};
    // The same content again, through a connection of ours: shared all the same.
    if (before && before->digest == record.digest && before->size == record.size)
        linkTo(previous->filePath(file.name), target);
    return record;
}

} // namespace

BackupSources::BackupSources(const std::vector<LearnerFile>& files,
                             const std::vector<const sql::Database*>& held) {
    for (const LearnerFile& file : files) {
        if (!QFileInfo(file.path).isFile())
            continue;
        m_files.push_back(file);
        if (!file.store)
            continue;
        for (const sql::Database* connection : held) {
            if (!connection || sameFile(connection->path()) != sameFile(file.path))
                continue;
            auto copy =
                std::make_unique<sql::Database>(QStringLiteral(":memory:"), sql::Database::Mode::Create);
            copyDatabase(*connection, *copy);
            // The copy read every page through the program's connection: the pages it left in that
            // connection's cache are let go, or they would stay there all day.
            sqlite3_db_release_memory(connection->handle());
            m_copies.emplace_back(file.path, std::move(copy));
            break;
        }
    }
}

BackupSources::~BackupSources() {
    if (m_copies.empty())
        return;
    // A copy is megabytes in blocks of a page each: handed back, or the program would hold them as
    // if in use until it ends.
    m_copies.clear();
    releaseFreeHeap();
}

BackupSources::BackupSources(BackupSources&&) noexcept = default;
BackupSources& BackupSources::operator=(BackupSources&&) noexcept = default;

sql::Database* BackupSources::copyOf(const QString& path) const {
    for (const auto& [source, copy] : m_copies) {
        if (source == path)
            return copy.get();
    }
    return nullptr;
}

BackupInfo writeBackup(const QString& folder, BackupSources sources, Kind kind, const QDateTime& at,
                       const QString& keep) {
    if (const QString problem = makePrivateFolder(folder); !problem.isEmpty())
        throw StoreError(problem);
    removeLeftovers(folder); // what a kill left of an earlier one
    const QDir dir(folder);
    const std::vector<BackupInfo> earlier = listBackups(folder);
    const QString name = freeName(dir, at);
    const QString making = dir.filePath(QStringLiteral(".making-") + name);

    BackupInfo backup;
    backup.folder = making;
    backup.made = at;
    backup.kind = kind;
    try {
        if (const QString problem = makePrivateFolder(making); !problem.isEmpty())
            throw StoreError(problem);
        for (const LearnerFile& file : sources.files()) {
            backup.files.push_back(backUpOne(file, sources, backup.filePath(file.name),
                                             earlier.empty() ? nullptr : &earlier.front()));
        }
        backup.answers = countRows(backup.filePath(HistoryName), QStringLiteral("answers"));
        backup.ownWords = countRows(backup.filePath(OwnBookName), QStringLiteral("word"));
        writeManifest(backup);
        if (QFileInfo(backup.filePath(QStringLiteral("books"))).isDir())
            syncFolder(backup.filePath(QStringLiteral("books")));
        syncFolder(making);
        backup.folder = dir.filePath(name);
        renameDurably(making, backup.folder);
    } catch (...) {
        QDir(making).removeRecursively();
        throw;
    }
    pruneBackups(folder, keep);
    return backup;
}

} // namespace kzw::backup
