/*
 * Runs the history sync and decides what follows it. The menu commands and syncQuietly() lead to
 * start(), which checks the settings and hands the network work to m_task; finished() then takes
 * the Outcome and may ask for a password, start again or bring the stores up to date. One sync
 * runs at a time, and a request made meanwhile is remembered in m_again. Merged records wait
 * behind m_catchUpWaiting while a round runs, and setRoundRunning(false) releases them before it
 * starts the next sync.
 */
#include "shell/synccontroller.h"

#include "net/httpfetch.h"
#include "shell/syncsettingsdialog.h"
#include "sync/passwordstore.h"
#include "sync/syncstatus.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"

#include <QInputDialog>
#include <QStringList>
#include <QLineEdit>

#include <algorithm>

namespace kzw {

SyncController::SyncController(ProgressLog* history, OwnBook& ownBook, std::function<bool()> catchUp,
                               std::shared_ptr<net::HttpFetcher> fetcher,
                               std::shared_ptr<sync::PasswordStore> passwords, QString progressPath,
                               std::function<QDateTime()> clock, QWidget* window)
    : QObject(window)
    , m_history(history)
    , m_ownBook(ownBook)
    , m_catchUp(std::move(catchUp))
    , m_fetcher(std::move(fetcher))
    , m_passwords(std::move(passwords))
    , m_progressPath(std::move(progressPath))
    , m_clock(std::move(clock))
    , m_window(window) {
    m_newDay.setSingleShot(true);
    connect(&m_newDay, &QTimer::timeout, this, [this] {
        // A progress or failure text set since the timer was armed begins differently and is left
        // alone.
        if (m_status.startsWith(QStringLiteral("上次同步")))
            showLastSync();
    });
}

SyncController::~SyncController() = default;

void SyncController::SettingsClick() {
    const QString path = sync::SyncSettings::pathFor(m_progressPath);
    const sync::SyncSettings stored = sync::SyncSettings::load(path);
    QString installId;
    try {
        // Without a history the id is empty and the dialog still opens, but start() then returns
        // at once.
        installId = m_history ? m_history->installId() : QString();
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    SyncSettingsDialog dialog(stored, m_runPassword.value_or(QString()), m_fetcher, m_passwords, installId,
                              m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const sync::SyncSettings chosen = dialog.settings();
    try {
        chosen.save(path);
    } catch (const StoreError& error) {
        emit failed(error.message());
        return;
    }
    if (!chosen.isSet()) {
        setStatus(QString());
        return;
    }
    // The dialog put the password into the secret service; without one it is kept for this run only
    // (the dialog said so).
    m_runPassword = dialog.password();
    // The dialog counts as this run's one question, so finished() opens no prompt of its own
    // later.
    m_asked = true;
    start();
}

void SyncController::SyncNowClick() {
    if (!sync::SyncSettings::load(sync::SyncSettings::pathFor(m_progressPath)).isSet()) {
        // SettingsClick() starts the sync itself once usable settings are accepted, so this must
        // not call start() as well.
        SettingsClick();
        return;
    }
    start();
}

void SyncController::syncQuietly() {
    if (sync::SyncSettings::load(sync::SyncSettings::pathFor(m_progressPath)).isSet())
        start();
}

void SyncController::setRoundRunning(bool running) {
    m_roundRunning = running;
    if (running)
        return;
    // m_roundRunning is already false here, so catchUp() does the work now instead of deferring it
    // again.
    if (m_catchUpWaiting)
        catchUp();
    syncQuietly(); // every round ends with a sync
}

void SyncController::start() {
    if (!m_history)
        return;
    if (m_task.isRunning()) {
        // Several requests during one sync set the same flag, so they add one further run, not one
        // each.
        m_again = true;
        return;
    }
    // Read from the file at each start, so what the settings dialog saved last is what this sync
    // uses.
    const sync::SyncSettings settings = sync::SyncSettings::load(sync::SyncSettings::pathFor(m_progressPath));
    if (const QString problem = settings.problem(); !problem.isEmpty()) {
        setStatus(QStringLiteral("同步失败：%1").arg(problem));
        return;
    }
    try {
        m_ownBook.seedHistory();
    } catch (const StoreError& error) {
        setStatus(QStringLiteral("同步失败：%1").arg(error.message()));
        return;
    }
    setStatus(QStringLiteral("正在同步…"));
    // The worker gets copies of the settings, password and path, and shares ownership of the
    // fetcher and password store. It uses no member of this object, so the window's side can
    // change m_runPassword while a sync is running.
    m_task.start(
        [fetcher = m_fetcher, passwords = m_passwords, settings, password = m_runPassword,
         history = m_history->path()](const std::atomic<bool>& stop) {
            Outcome outcome;
            QString secret;
            // A password held for this run takes precedence, and the secret service is then not
            // consulted.
            if (password) {
                secret = *password;
            } else {
                const sync::PasswordStore::Lookup kept = passwords->lookup(settings.server, settings.user);
                if (!kept.unavailable.isEmpty() || !kept.password) {
                    // A worker thread cannot open a dialog, so a missing password is handed back
                    // as a reason for finished() to act on. An unavailable service is named first,
                    // then a locked keyring, then a missing entry.
                    outcome.needPassword = !kept.unavailable.isEmpty() ? kept.unavailable.reason
                                           : kept.locked ? QStringLiteral("密钥环已锁定，没有解锁")
                                                         : QStringLiteral("密钥服务中没有这个账户的密码");
                    return outcome;
                }
                secret = *kept.password;
            }
            ProgressLog log(history); // a connection of its own, on this thread
            outcome.report =
                sync::syncHistory(*fetcher, {settings.folderAddress(), settings.user, secret}, log, &stop);
            return outcome;
        },
        this, [this](const Outcome& outcome) { finished(outcome); },
        [this](const QString& reason) { setStatus(QStringLiteral("同步失败：%1").arg(reason)); });
}

// Cancelling gives nullopt, while confirming an empty field gives an empty password; the caller
// starts a sync only for the second.
std::optional<QString> SyncController::askPassword(const QString& why) {
    if (m_askPassword)
        return m_askPassword(why);
    bool ok = false;
    const QString password = QInputDialog::getText(
        m_window, QStringLiteral("同步密码"),
        QStringLiteral("%1。\n密码不会保存，只在本次运行中使用。请输入同步账户的密码：").arg(why),
        QLineEdit::Password, QString(), &ok);
    return ok ? std::optional(password) : std::nullopt;
}

void SyncController::finished(const Outcome& outcome) {
    if (!outcome.needPassword.isEmpty()) {
        // Asked once a run; after that the sync waits for "同步设置" or "立即同步".
        if (!m_asked) {
            m_asked = true;
            m_runPassword = askPassword(outcome.needPassword);
        }
        // Covers the answer just given and also a password the settings dialog supplied while this
        // sync was still running.
        if (m_runPassword) {
            start();
            return;
        }
        setStatus(QStringLiteral("同步未进行：%1").arg(outcome.needPassword));
        return;
    }
    const sync::SyncReport& report = outcome.report;
    // What was merged before a failure is kept, so the stores catch up either way.
    if (report.received > 0)
        catchUp();
    // m_asked stays true, so the next sync turns to the secret service and, if nothing is there,
    // only reports the reason.
    if (report.result.failure == sync::DavFailure::Login)
        m_runPassword.reset(); // a wrong password asked for this run is not tried again
    if (report.ok()) {
        m_lastSync = LastSync{m_clock(), report.sent, report.received, report.skipped};
        showLastSync();
    } else {
        setStatus(QStringLiteral("同步失败：%1").arg(report.result.message),
                  joinedDetails(report.result.details, report.skipped));
    }
    if (m_again) {
        // Cleared before start(), which may set it again.
        m_again = false;
        start();
    }
}

void SyncController::catchUp() {
    if (m_roundRunning) {
        m_catchUpWaiting = true;
        return;
    }
    // Lowered before the attempt, so a StoreError is reported once and not repeated when the next
    // round ends.
    m_catchUpWaiting = false;
    try {
        if (m_catchUp())
            emit historyMerged();
    } catch (const StoreError& error) {
        emit failed(error.message());
    }
}

// Builds the status from m_lastSync and the current clock, so it can be called again to refresh
// the text. For a sync made today it arms m_newDay for one second past midnight: at 23:59:50 that
// is 10000 + 1000 = 11000 ms. The clamp caps the wait at 24 hours; on a 25-hour day the timer may
// fire before midnight and is simply armed again. Once the dates differ it is not restarted.
void SyncController::showLastSync() {
    if (!m_lastSync)
        return;
    const QDateTime now = m_clock();
    QString text = sync::syncedStatus(m_lastSync->at, now, m_lastSync->sent, m_lastSync->received);
    if (!m_lastSync->skipped.isEmpty())
        text += QStringLiteral("（跳过 %1 个无法使用的记录文件）").arg(m_lastSync->skipped.size());
    setStatus(text, m_lastSync->skipped.join(u'\n'));
    // At midnight the time of day alone no longer says when: the text gains the date.
    if (m_lastSync->at.date() == now.date())
        m_newDay.start(int(std::clamp<qint64>(now.msecsTo(now.date().addDays(1).startOfDay()) + 1000, 1000,
                                              24 * 3600 * 1000)));
}

// The failure's own details come before the skipped files; with neither, the result is empty.
QString SyncController::joinedDetails(const QString& details, const QStringList& skipped) {
    QStringList lines = skipped;
    if (!details.isEmpty())
        lines.prepend(QStringLiteral("详细信息：%1").arg(details));
    return lines.join(u'\n');
}

void SyncController::setStatus(const QString& text, const QString& details) {
    // Stored before the signal, so a slot that reads status() already sees the new text.
    m_status = text;
    emit statusChanged(text, details);
}

} // namespace kzw
