/*
 * Puts a backup back in two phases, so that a kill leaves either the present state or a restore
 * that can be completed. stageRestore copies the files beside their places and notes them in a
 * journal; finishRestore later renames them into place, removes what the backup did not have, and
 * deletes the journal last. The journal's state decides between them: "staging" means drop the
 * copies, "ready" means carry on to the end. finishRestore replaces the stores' files, so it has
 * to run while no connection has them open.
 */
#include "backup/restore.h"

#include "vocabulary/durablefile.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace kzw::backup {

namespace {

const QString StagedSuffix = QStringLiteral(".restoring");

// What the journal ("restore.json") holds: where each staged file goes, and what goes away.
struct Journal {
    // False until every copy is complete; finishRestore then discards the staged files instead of
    // moving them.
    bool ready = false;
    RestoreReport report;
    std::vector<std::pair<QString, QString>> moves; // staged file, its place
    QStringList removals;

    QJsonObject toJson() const {
        QJsonArray put;
        for (const auto& [from, to] : moves)
            put.append(QJsonObject{{QLatin1String("from"), from}, {QLatin1String("to"), to}});
        return {{QLatin1String("state"), ready ? QStringLiteral("ready") : QStringLiteral("staging")},
                {QLatin1String("made"), report.made.toString(Qt::ISODateWithMs)},
                {QLatin1String("answers"), report.answers},
                {QLatin1String("ownWords"), report.ownWords},
                {QLatin1String("put"), put},
                {QLatin1String("remove"), QJsonArray::fromStringList(removals)}};
    }

    // Any other state, or one move that is out of form, rejects the whole journal; bytes that are
    // not JSON arrive as an empty object and fail on the state.
    static std::optional<Journal> fromJson(const QJsonObject& record) {
        const QString state = record.value(QLatin1String("state")).toString();
        if (state != QLatin1String("ready") && state != QLatin1String("staging"))
            return std::nullopt;
        Journal journal;
        journal.ready = state == QLatin1String("ready");
        journal.report.made =
            QDateTime::fromString(record.value(QLatin1String("made")).toString(), Qt::ISODateWithMs);
        journal.report.answers = record.value(QLatin1String("answers")).toInteger();
        journal.report.ownWords = record.value(QLatin1String("ownWords")).toInteger();
        for (const QJsonValue& value : record.value(QLatin1String("put")).toArray()) {
            const QString from = value[QLatin1String("from")].toString();
            const QString to = value[QLatin1String("to")].toString();
            // Only ever a staged file beside its place.
            if (from != to + StagedSuffix || !QFileInfo(to).isAbsolute())
                return std::nullopt;
            journal.moves.emplace_back(from, to);
        }
        for (const QJsonValue& value : record.value(QLatin1String("remove")).toArray())
            journal.removals.append(value.toString());
        return journal;
    }
};

QString journalPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("restore.json"));
}

// Written under another name and renamed, so the journal is always whole.
void writeJournal(const QString& folder, const Journal& journal) {
    const QString path = journalPath(folder);
    writeDurably(path + QStringLiteral(".new"), QJsonDocument(journal.toJson()).toJson());
    renameDurably(path + QStringLiteral(".new"), path);
}

std::optional<Journal> readJournal(const QString& folder) {
    QFile file(journalPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Journal::fromJson(QJsonDocument::fromJson(file.readAll()).object());
}

// The removal is flushed because a finished journal that came back after a power loss would have
// its removals done again, even on files written since.
void removeJournal(const QString& folder) {
    QFile::remove(journalPath(folder));
    syncFolder(folder);
}

// The engine's journals beside a store: one left by a kill would otherwise be rolled back into
// whatever file takes the store's place.
void removeJournalsOf(const QString& path) {
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

void removeWithJournal(const QString& path) {
    removeJournalsOf(path);
    QFile::remove(path);
}

void dropStaged(const QString& folder, const Journal& journal) {
    // The journal goes last: after a kill halfway it still names the copies that are left. A copy
    // that was never made is no error.
    for (const auto& move : journal.moves)
        removeWithJournal(move.first);
    removeJournal(folder);
}

} // namespace

QString RestoreReport::text(QDate today) const {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The year is left out when it is that of `today`: a backup of 5 March 2024 reads "3月5日"
    // during 2024 and "2024年3月5日" afterwards.
    const QString date = made.date().toString(
        made.date().year() == today.year() ? QStringLiteral("M月d日") : QStringLiteral("yyyy年M月d日"));
    return QStringLiteral("恢复到 %1：复习记录 %2 条，生词本 %3 词")
        .arg(date, chinese.toString(answers), chinese.toString(ownWords));
}

void stageRestore(const BackupInfo& backup, const std::vector<LearnerFile>& present, const QString& folder) {
    if (const std::optional<Journal> left = readJournal(folder))
        dropStaged(folder, *left); // one prepared before and never finished: this one replaces it
    // Checked before anything is staged, so a damaged backup throws while the learner's files are
    // still as they were.
    verifyBackup(backup);

    Journal journal;
    journal.report = {backup.made, backup.answers, backup.ownWords};
    // Goes by the files of `present`: one that only the backup holds is not put back. One the
    // backup lacks is removed, unless it is shipped or not there anyway.
    for (const LearnerFile& file : present) {
        if (backup.file(file.name))
            journal.moves.emplace_back(file.path + StagedSuffix, file.path);
        else if (!file.shipped && QFileInfo::exists(file.path))
            journal.removals.append(file.path); // made since: the backup's state did not have it
    }
    // Written before the first copy, so that after a kill during the copying finishRestore knows
    // every name it may have to clear.
    writeJournal(folder, journal);
    try {
        for (const LearnerFile& file : present) {
            if (!backup.file(file.name))
                continue;
            const QString staged = file.path + StagedSuffix;
            // An engine journal left beside an earlier staged copy must not be applied to the new
            // one.
            removeWithJournal(staged);
            copyDurably(backup.filePath(file.name), staged);
            // Done on the staged copy, since a change to the backup's own file would break its
            // recorded digest. The log object ends with this statement, before the journal turns
            // ready.
            if (file.name == HistoryName)
                ProgressLog(staged).takeNewInstallId();
        }
        // The turning point: a kill before this write lands undoes the restore, a kill after it
        // has the restore completed by finishRestore.
        journal.ready = true;
        writeJournal(folder, journal);
    } catch (...) {
        dropStaged(folder, journal);
        throw;
    }
}

bool restorePending(const QString& folder) {
    const std::optional<Journal> journal = readJournal(folder);
    return journal && journal->ready;
}

// Can be run again after a kill at any step: moves already made are skipped, and removing a file
// that is gone does nothing.
std::optional<RestoreReport> finishRestore(const QString& folder) {
    const std::optional<Journal> journal = readJournal(folder);
    if (!journal) {
        QFile::remove(journalPath(folder)); // unreadable: nothing was staged under it
        return std::nullopt;
    }
    if (!journal->ready) {
        dropStaged(folder, *journal);
        return std::nullopt;
    }
    QSet<QString> folders;
    for (const auto& [from, to] : journal->moves) {
        if (!QFileInfo::exists(from))
            continue; // in place already, before a kill
        // A kill between these two steps leaves the old store without its journals, but the staged
        // file is still there and replaces it on the next run.
        removeJournalsOf(to);
        renameDurably(from, to);
    }
    for (const QString& path : journal->removals) {
        removeWithJournal(path);
        folders.insert(QFileInfo(path).absolutePath());
    }
    // Flushed before the journal goes; otherwise a power loss could bring a removed file back with
    // nothing left to say that it should go.
    for (const QString& changed : folders)
        syncFolder(changed);
    removeJournal(folder);
    // Comes from the journal, so the backup itself need not be read again.
    return journal->report;
}

} // namespace kzw::backup
