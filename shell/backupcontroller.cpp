/*
 * Decides when backups and restores run and passes their results on. Clicks in the dialog, the
 * start-up timer and the end of a round lead to start(), which gathers the learner's data on the
 * calling thread and gives the writing to a single background task. The task's callbacks update
 * the dialog, remember the day in m_backedUpOn and emit the signals. While the task runs, further
 * requests are turned away, not queued.
 */
#include "shell/backupcontroller.h"

#include "backup/backupwriter.h"
#include "backup/learnerfiles.h"
#include "backup/restore.h"
#include "shell/backupdialog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"

#include <QTimer>

namespace kzw {

namespace {

// How long after the window is up the day's backup starts at the earliest: the start-up comes first.
constexpr int StartupBackupDelayMs = 5000;

} // namespace

// The folder is worked out from the member m_progressPath, as the parameter has already been moved
// from. This relies on m_progressPath being declared before m_folder.
BackupController::BackupController(VocabularySession& session, QString progressPath,
                                   std::function<QDateTime()> clock, std::function<void()> restartProgram,
                                   QWidget* window)
    : QObject(window)
    , m_session(session)
    , m_progressPath(std::move(progressPath))
    , m_folder(backup::backupsFolder(m_progressPath))
    , m_clock(std::move(clock))
    , m_restartProgram(std::move(restartProgram))
    , m_window(window) {}

BackupController::~BackupController() = default;

BackupDialog* BackupController::dialog() const {
    return m_dialog;
}

void BackupController::BackupClick() {
    if (!m_dialog) {
        m_dialog = new BackupDialog(m_folder, m_window);
        connect(m_dialog, &BackupDialog::backupRequested, this, [this] { backUp(backup::Kind::Manual); });
        connect(m_dialog, &BackupDialog::restoreRequested, this, &BackupController::restore);
    }
    refreshDialog();
    // A backup may already be running when the dialog is opened, so the busy state is set on each
    // click.
    m_dialog->setBusy(isRunning(), QStringLiteral("正在备份…"));
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void BackupController::refreshDialog() {
    if (m_dialog)
        m_dialog->setBackups(backup::listBackups(m_folder));
}

void BackupController::afterStart(const QString& outcome, bool outcomeFailed) {
    QTimer::singleShot(StartupBackupDelayMs, this, &BackupController::backUpIfDue);
    // The zero delay holds the message back until the event loop runs again, after the caller has
    // returned.
    if (!outcome.isEmpty())
        QTimer::singleShot(0, this, [this, outcome, outcomeFailed] {
            emit(outcomeFailed ? failed(outcome) : noticed(outcome));
        });
}

void BackupController::setRoundRunning(bool running) {
    if (!running)
        backUpIfDue();
}

void BackupController::backUpIfDue() {
    const QDate today = m_clock().date();
    if (isRunning() || m_backedUpOn == today)
        return;
    if (!backup::backupDue(backup::listBackups(m_folder), today)) {
        m_backedUpOn = today;
        return;
    }
    // A failed backup leaves m_backedUpOn as it was, so the end of the next round tries again.
    start(backup::Kind::Daily, {}, true);
}

bool BackupController::backUp(backup::Kind kind) {
    return start(
        kind,
        [this](const backup::BackupInfo& made) {
            if (m_dialog)
                m_dialog->setStatus(QStringLiteral("已备份：%1").arg(BackupDialog::whenText(made)));
        },
        false);
}

bool BackupController::restore(const backup::BackupInfo& chosen) {
    // The callback runs when both the safety backup and the staging have succeeded; if either
    // fails, the program is not restarted.
    return start(
        backup::Kind::BeforeRestore,
        [this](const backup::BackupInfo&) {
            if (m_dialog)
                m_dialog->setStatus(QStringLiteral("恢复已准备好，悦词坊正在重新启动…"));
            emit restoreStaged();
            m_restartProgram();
        },
        false, chosen);
}

// True means that the work has begun, not that it succeeded. False comes back while another task
// runs or when reading the open book throws a StoreError.
bool BackupController::start(backup::Kind kind, std::function<void(const backup::BackupInfo&)> done,
                             bool quiet, std::optional<backup::BackupInfo> restoring) {
    if (isRunning())
        return false;
    std::vector<backup::LearnerFile> files = backup::learnerFiles(m_session.shelf(), m_progressPath);
    // The open book is read here, through its own connection; everything else on the worker.
    std::optional<backup::BackupSources> sources;
    try {
        sources.emplace(files, std::vector<const sql::Database*>{m_session.shelf().store()});
    } catch (const StoreError& error) {
        emit(quiet ? quietlyFailed(error.message()) : failed(error.message()));
        return false;
    }
    const QDateTime at = m_clock();
    const auto job = [folder = m_folder,
                      sources = std::make_shared<backup::BackupSources>(std::move(*sources)),
                      files = std::move(files), kind, at, restoring](const std::atomic<bool>&) {
        // The backup about to be put back stays, whatever the retention says of it now.
        backup::BackupInfo made = backup::writeBackup(folder, std::move(*sources), kind, at,
                                                      restoring ? restoring->folder : QString());
        // Staging follows the write, so if the present state cannot be saved, nothing is staged.
        if (restoring)
            backup::stageRestore(*restoring, files, folder);
        return made;
    };
    const bool started = m_task.start(
        job, this,
        [this, done = std::move(done)](const backup::BackupInfo& made) {
            if (m_dialog)
                m_dialog->setBusy(false);
            // Refilling comes before done(), because an empty list writes its own status line and
            // would replace the message done() sets.
            refreshDialog();
            // The day is taken from the backup, not the clock: one dated the 1st that finishes
            // after midnight does not count for the 2nd.
            m_backedUpOn = made.made.date();
            emit backedUp(made);
            if (done)
                done(made);
        },
        [this, quiet](const QString& reason) {
            if (m_dialog) {
                m_dialog->setBusy(false);
                refreshDialog(); // a restore that failed to prepare has made its own backup first
                m_dialog->setStatus(reason);
            }
            emit(quiet ? quietlyFailed(reason) : failed(reason));
        });
    // Busy is set only for a started task, since the task's callbacks are what enable the buttons
    // again.
    if (started && m_dialog)
        m_dialog->setBusy(true, restoring ? QStringLiteral("正在备份现在的状态并准备恢复…")
                                          : QStringLiteral("正在备份…"));
    return started;
}

} // namespace kzw
