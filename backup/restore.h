#pragma once

#include "backup/backupfolder.h"
#include "backup/learnerfiles.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kzw::backup {

// What a restore put back, as the learner is told it.
struct RestoreReport {
    QDateTime made; // when the backup was made
    qint64 answers = 0;
    qint64 ownWords = 0;

    // "恢复到 12月1日：复习记录 3,120 条，生词本 85 词" (the year too when it is not `today`'s).
    QString text(QDate today = QDate::currentDate()) const;
};

// A restore happens in two steps, so that it is one step for the learner's files: everything is
// prepared while the program runs, and put in place at the next start, before any store is open.
//
// stageRestore checks `backup` against its record, copies each of its files beside the place it
// goes (see learnerFiles: `present`, the learner's files now) under a name of its own, gives the
// copied history a new install id (see ProgressLog::takeNewInstallId), and only then marks the
// restore ready in its journal in the backups folder `folder`. Nothing of the learner's is changed
// yet. Throws StoreError; then nothing stays staged.
void stageRestore(const BackupInfo& backup, const std::vector<LearnerFile>& present, const QString& folder);

// Whether a restore is staged and ready in `folder`.
bool restorePending(const QString& folder);

// At start-up, before a store opens: finishes a restore staged in `folder`. Each staged file takes
// its place, and the learner's files the backup did not hold go (never a store of the program's).
// Returns what was restored; nothing when no restore was ready. A staging a kill cut off is dropped
// whole, and a finish a kill cut off is done again. Throws StoreError when a file cannot be put in
// place; the journal stays and the next start tries again.
std::optional<RestoreReport> finishRestore(const QString& folder);

} // namespace kzw::backup
