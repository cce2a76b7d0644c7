#pragma once

#include "common/backgroundtask.h"
#include "sync/syncrun.h"
#include "sync/syncsettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kzw {

class OwnBook;
class ProgressLog;
namespace net {
class HttpFetcher;
}
namespace sync {
class PasswordStore;
}

// The sync with the learner's other computers: menu "基础设置" > "同步设置" and "立即同步", a sync
// at start-up once the window is shown and after every round. A sync runs on a worker thread over a
// connection of its own to the history, so it never holds up the window or a round; what it merged
// reaches the word list when it ends (after the round, when one is running). The outcome goes to
// the status bar: the time of the last sync, or why it failed; a failed sync loses nothing and the
// next occasion tries again.
//
// The password comes from the desktop's secret service. Without one the learner is asked once per
// run, told why, and the answer is kept in memory for the run only.
class SyncController final : public QObject {
    Q_OBJECT
public:
    using AskPassword = std::function<std::optional<QString>(const QString& why)>;

    // `catchUp` brings the stores up to what a sync merged into `history` (see catchUpWithHistory).
    SyncController(ProgressLog* history, OwnBook& ownBook, std::function<bool()> catchUp,
                   std::shared_ptr<net::HttpFetcher> fetcher,
                   std::shared_ptr<sync::PasswordStore> passwords, QString progressPath,
                   std::function<QDateTime()> clock, QWidget* window);
    ~SyncController() override;

    // Menu "基础设置" > "同步设置".
    void SettingsClick();
    // Menu "基础设置" > "立即同步": without settings, the settings dialog first.
    void SyncNowClick();
    // At start-up and after a round: a sync when there are settings, otherwise nothing.
    void syncQuietly();
    // While a round runs, what a sync merged waits for its end; its end starts a sync.
    void setRoundRunning(bool running);
    // How the learner is asked for the password without a secret service (a dialog unless set).
    void setAskPassword(AskPassword ask) { m_askPassword = std::move(ask); }

    bool isSyncing() const { return m_task.isRunning(); }
    const QString& status() const { return m_status; }

signals:
    // The status bar's text, and what it leaves out (the segments skipped and why) for its tip.
    void statusChanged(const QString& text, const QString& details);
    // What other computers did reached the stores: the list and today's count are read again.
    void historyMerged();
    void failed(const QString& text);

private:
    struct Outcome {
        sync::SyncReport report;
        QString needPassword; // why the password must be asked for (empty: it was there)
    };
    void start();
    void finished(const Outcome& outcome);
    void catchUp();
    void setStatus(const QString& text, const QString& details = {});
    void showLastSync();
    static QString joinedDetails(const QString& details, const QStringList& skipped);
    std::optional<QString> askPassword(const QString& why);

    ProgressLog* m_history;
    OwnBook& m_ownBook;
    std::function<bool()> m_catchUp;
    std::shared_ptr<net::HttpFetcher> m_fetcher;
    std::shared_ptr<sync::PasswordStore> m_passwords;
    QString m_progressPath;
    std::function<QDateTime()> m_clock;
    QPointer<QWidget> m_window;
    AskPassword m_askPassword;
    std::optional<QString> m_runPassword; // asked for this run (no secret service)
    bool m_asked = false;                 // asked once this run already
    bool m_again = false;                 // asked for while one ran: one more after it
    bool m_roundRunning = false;
    bool m_catchUpWaiting = false;
    QString m_status;
    struct LastSync {
        QDateTime at;
        int sent = 0;
        int received = 0;
        QStringList skipped;
    };
    std::optional<LastSync> m_lastSync; // the last sync that completed, for the status bar
    QTimer m_newDay;                     // the status's time gains its date at midnight
    BackgroundTask<Outcome> m_task;
};

} // namespace kzw
