#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace kzw::backup {

// Why a backup was made: the daily one, the learner's "立即备份", or the state a restore replaced.
enum class Kind { Daily, Manual, BeforeRestore };

// One file of a backup as the backup's record describes it.
struct BackedUpFile {
    QString name; // see LearnerFile
    bool store = false;
    bool shipped = false;
    qint64 size = 0;
    QByteArray digest; // BLAKE2b-256 of its content
    // The source file as it was copied (inode, size, time of its last change); empty for a store
    // read through the connection that writes it.
    QString source;
};

// A complete backup: a folder of its own under the backups folder, with its record.
struct BackupInfo {
    QString folder;
    QDateTime made;
    Kind kind = Kind::Daily;
    qint64 answers = 0;  // review answers in its history
    qint64 ownWords = 0; // words in its own book
    std::vector<BackedUpFile> files;

    // The file of that name, or null.
    const BackedUpFile* file(const QString& name) const;
    qint64 bytes() const;
    QString filePath(const QString& name) const;
};

// "backups" beside the history at `historyPath`.
QString backupsFolder(const QString& historyPath);

// The complete backups in `folder`, newest first. A folder without a readable record, or with a
// file missing or not of its recorded size, is never offered; neither is one being made or removed.
std::vector<BackupInfo> listBackups(const QString& folder);

// Whether a daily backup is due on `today`: none of any kind was made that day.
bool backupDue(const std::vector<BackupInfo>& backups, QDate today);

// What the retention keeps of `newestFirst`, index by index: on each of the 30 latest days with
// backups the newest of each kind (so a restore's own backup, its undo, stays beside the day's
// others), then the newest of each of the 12 latest months before those days.
std::vector<bool> keptByRetention(const std::vector<BackupInfo>& newestFirst);

// Removes whatever a kill left of a backup being made or removed (never listed, never whole).
void removeLeftovers(const QString& folder);
// Removes the backups the retention drops, and the leftovers above, but never the backup in the
// folder `keep`. A backup goes by being renamed away first, so
// a kill never leaves half of one listed.
void pruneBackups(const QString& folder, const QString& keep = {});

// Checks that every file of `backup` still holds what was backed up; throws StoreError naming the
// first that does not.
void verifyBackup(const BackupInfo& backup);

// The BLAKE2b-256 digest of a file's content; throws StoreError when it cannot be read.
QByteArray fileDigest(const QString& path);

} // namespace kzw::backup
