/*
 * Finds the backups in a folder, one subfolder to each, and thins them out. listBackups reads
 * every record through readManifest and holds the files on disk against it; keptByRetention counts
 * along the newest-first order this returns, and pruneBackups acts on its verdict index by index.
 * A name that starts with a dot marks a folder in transit, which listing passes over and
 * removeLeftovers clears. Listing compares sizes alone, so a listed backup can still fail
 * verifyBackup, which hashes the content.
 */
#include "backup/backupfolder.h"

#include "backup/manifest.h"
#include "vocabulary/storeerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace kzw::backup {

namespace {

constexpr int DailyKept = 30;
constexpr int MonthlyKept = 12;

// Numbers months in one run across years: December 2024 gives 24300 and January 2025 gives 24301,
// so the same month of two years stays apart.
int monthOf(const QDate& date) {
    return date.year() * 12 + date.month();
}

} // namespace

const BackedUpFile* BackupInfo::file(const QString& name) const {
    const auto found =
        std::find_if(files.cbegin(), files.cend(), [&](const BackedUpFile& f) { return f.name == name; });
    return found == files.cend() ? nullptr : &*found;
}

// The recorded sizes added up. A file shared with another backup through a hard link counts in
// full in both.
qint64 BackupInfo::bytes() const {
    qint64 total = 0;
    for (const BackedUpFile& f : files)
        total += f.size;
    return total;
}

QString BackupInfo::filePath(const QString& name) const {
    return folder + QLatin1Char('/') + name;
}

QString backupsFolder(const QString& historyPath) {
    return QFileInfo(historyPath).absoluteDir().filePath(QStringLiteral("backups"));
}

std::vector<BackupInfo> listBackups(const QString& folder) {
    std::vector<BackupInfo> backups;
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot); // hidden ones are half
    for (const QString& name : names) {
        std::optional<BackupInfo> backup = readManifest(QDir(folder).filePath(name));
        if (!backup)
            continue;
        const bool whole =
            std::all_of(backup->files.cbegin(), backup->files.cend(), [&](const BackedUpFile& f) {
                const QFileInfo info(backup->filePath(f.name));
                return info.isFile() && info.size() == f.size;
            });
        if (whole)
            backups.push_back(std::move(*backup));
    }
    // Backups made at the same moment are ordered by folder name, so the order does not depend on
    // how the folder was read.
    std::sort(backups.begin(), backups.end(), [](const BackupInfo& a, const BackupInfo& b) {
        return a.made != b.made ? a.made > b.made : a.folder > b.folder;
    });
    return backups;
}

bool backupDue(const std::vector<BackupInfo>& backups, QDate today) {
    return std::none_of(backups.cbegin(), backups.cend(),
                        [&](const BackupInfo& b) { return b.made.date() == today; });
}

std::vector<bool> keptByRetention(const std::vector<BackupInfo>& newestFirst) {
    std::vector<bool> kept(newestFirst.size(), false);
    QSet<QDate> days;
    QSet<std::pair<QDate, int>> daysAndKinds;
    QSet<int> months;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        const BackupInfo& backup = newestFirst[i];
        const QDate day = backup.made.date();
        // The input must be newest first: the first backup seen of a day and kind, or of a month,
        // is the one kept. With daily backups from 1 January to 31 March, 2 to 31 March fill the
        // 30 days; then 1 March, the last of February and 31 January stand for their months.
        if (days.contains(day) || days.size() < DailyKept) {
            days.insert(day);
            kept[i] = !daysAndKinds.contains({day, int(backup.kind)});
            daysAndKinds.insert({day, int(backup.kind)});
            continue;
        }
        const int month = monthOf(day);
        if (!months.contains(month) && months.size() < MonthlyKept) {
            months.insert(month);
            kept[i] = true;
        }
    }
    return kept;
}

// Takes every hidden folder, so it must not run while another backup is being written into the
// same `folder`.
void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QLatin1Char('.')))
            QDir(dir.filePath(name)).removeRecursively();
    }
}

void pruneBackups(const QString& folder, const QString& keep) {
    const QDir dir(folder);
    removeLeftovers(folder);
    const std::vector<BackupInfo> backups = listBackups(folder);
    const std::vector<bool> kept = keptByRetention(backups);
    for (size_t i = 0; i < backups.size(); ++i) {
        // `keep` is compared as text, so it has to be spelled as listBackups spells a folder; the
        // empty default matches none.
        if (kept[i] || backups[i].folder == keep)
            continue;
        const QString name = QFileInfo(backups[i].folder).fileName();
        const QString going = dir.filePath(QStringLiteral(".removing-") + name);
        // When the rename fails the backup stays whole and listed, and a later pruning tries
        // again.
        if (QDir().rename(backups[i].folder, going))
            QDir(going).removeRecursively();
    }
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw StoreError(QStringLiteral("无法读取备份文件 %1：%2").arg(path, file.errorString()));
    return hash.result();
}

void verifyBackup(const BackupInfo& backup) {
    for (const BackedUpFile& f : backup.files) {
        const QString path = backup.filePath(f.name);
        // The size goes first, which spares hashing a file that was cut short.
        if (QFileInfo(path).size() != f.size || fileDigest(path) != f.digest)
            throw StoreError(QStringLiteral("备份已损坏：%1 与备份时不同").arg(path));
    }
}

} // namespace kzw::backup
