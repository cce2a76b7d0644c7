#pragma once

#include "backup/backupfolder.h"
#include "backup/learnerfiles.h"

#include <QDateTime>

#include <memory>
#include <utility>
#include <vector>

namespace kzw::sql {
class Database;
}

namespace kzw::backup {

// What one backup copies: the learner's files that are there. A store this process keeps open under
// an exclusive lock (the open book) cannot be read through another connection; it is read through
// its own, into memory, when the sources are taken, on the thread that owns it. That takes a few
// milliseconds; everything else is read by writeBackup, on any thread.
class BackupSources final {
public:
    // `held`: the connections this process holds its stores open with. Throws StoreError.
    BackupSources(const std::vector<LearnerFile>& files, const std::vector<const sql::Database*>& held);
    ~BackupSources();
    BackupSources(BackupSources&&) noexcept;
    BackupSources& operator=(BackupSources&&) noexcept;

    const std::vector<LearnerFile>& files() const { return m_files; }
    // The copy in memory of the store at `path`, or null when it is read from its file.
    sql::Database* copyOf(const QString& path) const;

private:
    std::vector<LearnerFile> m_files;
    std::vector<std::pair<QString, std::unique_ptr<sql::Database>>> m_copies;
};

// Makes a backup of `sources` in `folder` (made private, 0700, when missing), as made at `at`, then
// drops what the retention no longer keeps. Stores are copied through the engine's online backup,
// so each copy is consistent while the program writes; a file the newest backup holds unchanged is
// shared with it (a hard link) rather than copied again. The backup is made under a hidden name and
// renamed into place once every file and its record are on disk: a kill at any moment leaves the
// earlier backups whole and nothing half-made that is ever offered. The backup in the folder `keep`
// stays whatever the retention says (the one a restore is about to put back). Throws StoreError;
// then nothing of the new backup stays.
BackupInfo writeBackup(const QString& folder, BackupSources sources, Kind kind, const QDateTime& at,
                       const QString& keep = {});

} // namespace kzw::backup
