#pragma once

#include "backup/backupfolder.h"
#include "common/backgroundtask.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kzw {

class BackupDialog;
class VocabularySession;

// The learner's backups (see backup/): one a day, at the first start of the day and after the first
// round of a day the program ran into; menu "基础设置" > "备份与恢复" with the list, "立即备份" and
// the restore. A backup is written on a worker thread; only the open book is read on this one,
// through its own connection, which takes a few milliseconds. A restore backs up the state it
// replaces first, prepares itself on the worker, and restarts the program, which puts it in place
// before a store opens (see Services) and says what it put back.
class BackupController final : public QObject {
    Q_OBJECT
public:
    BackupController(VocabularySession& session, QString progressPath, std::function<QDateTime()> clock,
                     std::function<void()> restartProgram, QWidget* window);
    ~BackupController() override;

    // Menu "基础设置" > "备份与恢复".
    void BackupClick();
    // Once the window is up: the day's backup a while later, and what a restore finished at this
    // start put back (`outcome`; empty: none), told through noticed() or failed().
    void afterStart(const QString& outcome, bool outcomeFailed);
    // A round's end backs up when the day has no backup yet.
    void setRoundRunning(bool running);
    // The day's backup when there is none yet.
    void backUpIfDue();
    // Starts a backup of `kind`; false while a backup or a restore runs.
    bool backUp(backup::Kind kind);
    // Backs up the present state, prepares putting `chosen` back and restarts the program.
    bool restore(const backup::BackupInfo& chosen);

    bool isRunning() const { return m_task.isRunning(); }
    const QString& folder() const { return m_folder; }
    // The dialog, once it was opened.
    BackupDialog* dialog() const;

signals:
    // A backup was made (the restore's own one too).
    void backedUp(const backup::BackupInfo& backup);
    // A restore is ready and the program restarts.
    void restoreStaged();
    // An automatic backup failed: for the status bar.
    void quietlyFailed(const QString& reason);
    // A backup or restore the learner asked for failed, or a restore could not be finished.
    void failed(const QString& reason);
    // What a restore put back.
    void noticed(const QString& text);

private:
    bool start(backup::Kind kind, std::function<void(const backup::BackupInfo&)> done, bool quiet,
               std::optional<backup::BackupInfo> restoring = std::nullopt);
    void refreshDialog();

    VocabularySession& m_session;
    QString m_progressPath;
    QString m_folder;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_restartProgram;
    QWidget* m_window;
    QPointer<BackupDialog> m_dialog;
    QDate m_backedUpOn; // a day known to have a backup: no need to look at the folder again
    BackgroundTask<backup::BackupInfo> m_task;
};

} // namespace kzw
