#pragma once

#include "common/backgroundtask.h"

#include "net/httpfetch.h"
#include "update/updateinfo.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace kzw::update {

// Where the updater looks and what it updates.
struct UpdateSettings {
    QString infoUrl;      // the information file; empty: no update source
    QByteArray publicKey; // Ed25519, 32 bytes; empty: no update source
    QString product = QStringLiteral("kzw");
    QString currentVersion;
    QString program;   // the executable to replace
    QString statePath; // remembers the highest version this installation has seen
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    net::FetchLimits infoLimits;     // the information file
    net::FetchLimits downloadLimits; // the program file (its size limit is the signed size)
    // Installed by the system's package manager, which updates it: never replaced from here, so no
    // source counts.
    bool packageManaged = false;
};

// What a check or a download came to.
enum class Outcome {
    Offer,             // a newer version, signed, for this product, not expired: ask to upgrade
    NoUpdate,          // nothing newer
    Installed,         // the new program is in place
    Cancelled,         // the learner stopped the download
    Rejected,          // the information file or the download failed a check; nothing was changed
    NoInformationFile, // the server has no information file
    LostFile,          // the server has no file to download
    HostUnreachable,   // the server could not be reached
    ConnectionLost,    // the connection broke off
    Redirected,        // the server sent the request elsewhere; never followed
    PasswordRequest,   // the server asks for a user name and password
    Failed             // the program could not be replaced
};

struct UpdateResult {
    Outcome outcome = Outcome::Failed;
    UpdateInfo info;
    QString detail;
    bool automatic = false;
};

// What an information file (or the failure to fetch one) means for this installation: signature
// first, then product, expiry, and a version newer than the running one and not older than the
// highest this installation has seen (no downgrade, no replay of an older signed file).
UpdateResult evaluateInfo(const net::FetchResult& fetched, const UpdateSettings& settings,
                          const QString& highestSeen);

// Checks and downloads in the background, one job at a time; results arrive as signals on the
// thread that made the updater. No widgets: the window decides how to show them.
class Updater final : public QObject {
    Q_OBJECT
public:
    Updater(UpdateSettings settings, std::shared_ptr<net::HttpFetcher> fetcher, QObject* parent = nullptr);
    ~Updater() override;

    bool isConfigured() const;
    bool isBusy() const { return m_task.isRunning(); }
    const UpdateSettings& settings() const { return m_settings; }
    QString highestSeen() const;

    // Starts a check; false (nothing started) when one is running or no source is configured.
    bool check(bool automatic);
    // Downloads, verifies and installs what a check offered; false when busy.
    bool download(const UpdateInfo& info);
    // Stops the running download; what it wrote is removed.
    void cancel();
    // For the next request only, after the server asked for them; held in memory, never stored.
    void setCredentials(const QString& user, const QString& password);

signals:
    void checked(const kzw::update::UpdateResult& result);
    void progress(qint64 received, qint64 total);
    void downloadFinished(const kzw::update::UpdateResult& result);

private:
    void run(void (Updater::*signal)(const UpdateResult&), BackgroundTask<UpdateResult>::Job job);
    void remember(const QString& version);
    UpdateResult downloadNow(const UpdateInfo& info, const net::FetchLimits& limits, const std::atomic<bool>& stop);

    UpdateSettings m_settings;
    std::shared_ptr<net::HttpFetcher> m_fetcher;
    QString m_user;
    QString m_password;
    // Last, so a running job stops and ends before the members it reads go.
    BackgroundTask<UpdateResult> m_task;
};

// The automatic check: a timer that starts when it is made (10 s); at each tick, when the machine is
// online, it stops and checks. After an unreachable server it tries again after the long delay.
class AutomaticCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstDelayMs = 10000;
    static constexpr int RetryDelayMs = 1000000;

    AutomaticCheck(Updater& updater, std::function<bool()> online, QObject* parent = nullptr);
    QTimer* timer() const { return m_timer; }

private:
    void tick();

    Updater& m_updater;
    std::function<bool()> m_online;
    QTimer* m_timer;
};

} // namespace kzw::update

Q_DECLARE_METATYPE(kzw::update::UpdateResult)
