/*
 * Checks for an update and installs it in two separate jobs that share one background task. A
 * check fetches the information file, judges it with evaluateInfo and emits checked; an offered
 * version is also stored, which raises the floor for later checks. A download takes the info of
 * such an offer, hashes the file while writing it beside the program, and hands it to
 * installUpdate only when size and digest match. Credentials must be set before the call that is
 * to use them. AutomaticCheck drives the same check from a timer.
 */
#include "update/updater.h"

#include "update/installer.h"
#include "update/version.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSettings>
#include <QTimer>

#include <sodium.h>

namespace kzw::update {

namespace {

// `missing` is what 404 and 410 mean to the caller: no information file for a check, a lost file
// for a download. The other statuses mean the same to both, so a 503 ends as ConnectionLost.
UpdateResult fetchFailure(const net::FetchResult& fetched, Outcome missing) {
    UpdateResult result;
    result.detail = fetched.error;
    switch (fetched.failure) {
    case net::FetchFailure::Unreachable:
    case net::FetchFailure::Refused:
    case net::FetchFailure::Unavailable: // no HTTP client: nothing can be reached; the detail says why
        result.outcome = Outcome::HostUnreachable;
        break;
    case net::FetchFailure::Status:
        if (fetched.status == 401 || fetched.status == 407)
            result.outcome = Outcome::PasswordRequest;
        else if (fetched.status == 404 || fetched.status == 410)
            result.outcome = missing;
        else if (fetched.status >= 300 && fetched.status <= 399)
            result.outcome = Outcome::Redirected;
        else
            result.outcome = Outcome::ConnectionLost;
        break;
    case net::FetchFailure::TooLong:
        result.outcome = Outcome::Rejected;
        break;
    case net::FetchFailure::Cancelled:
        result.outcome = Outcome::Cancelled;
        break;
    default:
        result.outcome = Outcome::ConnectionLost;
        break;
    }
    return result;
}

} // namespace

UpdateResult evaluateInfo(const net::FetchResult& fetched, const UpdateSettings& settings,
                          const QString& highestSeen) {
    if (!fetched.ok)
        return fetchFailure(fetched, Outcome::NoInformationFile);
    UpdateResult result;
    // Rejected stands from here on, so a failed test below only adds its reason; NoUpdate and
    // Offer replace it explicitly.
    result.outcome = Outcome::Rejected;
    QString why;
    const std::optional<UpdateInfo> info = verifyInfo(fetched.body, settings.publicKey, &why);
    if (!info) {
        result.detail = why;
        return result;
    }
    result.info = *info;
    if (info->product != settings.product) {
        result.detail = QStringLiteral("the information file is for another program (%1)").arg(info->product);
        return result;
    }
    // The expiry day itself still counts: a file that expires on the 10th is refused from the
    // 11th.
    if (settings.today() > info->expires) {
        result.detail =
            QStringLiteral("the information file expired on %1").arg(info->expires.toString(Qt::ISODate));
        return result;
    }
    // Tested before the replay rule, so a file that is not newer than the running program is no
    // error. Running 1.4 with 1.6 seen: 1.3 gives NoUpdate, 1.5 is rejected and 1.6 is offered
    // again.
    if (compareVersions(info->version, settings.currentVersion) <= 0) {
        result.outcome = Outcome::NoUpdate;
        return result;
    }
    if (!highestSeen.isEmpty() && compareVersions(info->version, highestSeen) < 0) {
        result.detail =
            QStringLiteral("version %1 is older than %2, offered before").arg(info->version, highestSeen);
        return result;
    }
    result.outcome = Outcome::Offer;
    return result;
}

Updater::Updater(UpdateSettings settings, std::shared_ptr<net::HttpFetcher> fetcher, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_fetcher(std::move(fetcher)) {
    qRegisterMetaType<UpdateResult>();
}

Updater::~Updater() = default;

bool Updater::isConfigured() const {
    return !m_settings.packageManaged && !m_settings.infoUrl.isEmpty() &&
           m_settings.publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           m_fetcher;
}

QString Updater::highestSeen() const {
    const QString seen =
        QSettings(m_settings.statePath, QSettings::IniFormat).value(QStringLiteral("highestSeen")).toString();
    // Never below the running version. With nothing stored, the empty string compares as 0 and the
    // running version is returned.
    return compareVersions(seen, m_settings.currentVersion) > 0 ? seen : m_settings.currentVersion;
}

void Updater::remember(const QString& version) {
    // The stored version only rises; an equal one is not written again.
    if (compareVersions(version, highestSeen()) <= 0)
        return;
    QSettings state(m_settings.statePath, QSettings::IniFormat);
    state.setValue(QStringLiteral("highestSeen"), version);
    state.sync();
}

void Updater::setCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

// `signal` names the signal that carries the result. A job that ends with a reason instead of a
// result is reported through the same one, so a handler needs to watch only that.
void Updater::run(void (Updater::*signal)(const UpdateResult&), BackgroundTask<UpdateResult>::Job job) {
    // Not busy any more by the time the result is seen, so its handler may start the next job.
    m_task.start(
        std::move(job), this, [this, signal](const UpdateResult& result) { emit(this->*signal)(result); },
        [this, signal](const QString& reason) {
            UpdateResult failure; // Outcome::Failed
            failure.detail = reason;
            emit(this->*signal)(failure);
        });
}

bool Updater::check(bool automatic) {
    if (isBusy() || !isConfigured())
        return false;
    net::FetchLimits limits = m_settings.infoLimits;
    // Taking the credentials empties the members, so they serve one request. A start refused above
    // leaves them in place for the next call.
    limits.user = std::exchange(m_user, {});
    limits.password = std::exchange(m_password, {});
    const QString seen = highestSeen();
    run(&Updater::checked, [this, automatic, limits, seen](const std::atomic<bool>& stop) {
        UpdateResult result = evaluateInfo(m_fetcher->get(m_settings.infoUrl, limits, &stop), m_settings, seen);
        result.automatic = automatic;
        // Stored at the offer, not at the installation: once 1.6 was offered, 1.5 is rejected even
        // if the learner declined 1.6.
        if (result.outcome == Outcome::Offer)
            remember(result.info.version);
        return result;
    });
    return true;
}

bool Updater::download(const UpdateInfo& info) {
    if (isBusy() || !isConfigured())
        return false;
    net::FetchLimits limits = m_settings.downloadLimits;
    limits.user = std::exchange(m_user, {});
    limits.password = std::exchange(m_password, {});
    run(&Updater::downloadFinished,
        [this, info, limits](const std::atomic<bool>& stop) { return downloadNow(info, limits, stop); });
    return true;
}

void Updater::cancel() {
    // Reaches a check as well as a download, since both pass the stop flag to the fetcher.
    m_task.requestStop();
}

UpdateResult Updater::downloadNow(const UpdateInfo& info, const net::FetchLimits& baseLimits,
                                  const std::atomic<bool>& stop) {
    UpdateResult result;
    result.info = info;
    const QString part = m_settings.program + QStringLiteral(".download");
    QFile file(part);
    // Truncating drops what an earlier run may have left under this name. The outcome is still the
    // default Failed here, so only the detail is set.
    if (sodium_init() < 0 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.detail = QStringLiteral("cannot write %1: %2").arg(part, file.errorString());
        return result;
    }
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    net::FetchLimits limits = baseLimits;
    // A server that sends more than the signed size is cut off there.
    limits.maxBodyBytes = info.size;
    limits.sink = [&file, &hash](const char* data, qint64 size) {
        // Hash and file take the same bytes as they arrive, so the digest needs no second reading.
        // A short write is reported to the fetcher as false.
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(data), quint64(size));
        return file.write(data, size) == size;
    };
    // The updater outlives the job (its task waits for it), and queued calls to it then are dropped.
    limits.progress = [this, total = info.size](qint64 received, qint64) {
        // Queued, because the fetch runs in the background job and the signal belongs on the
        // updater's thread. The total is the signed size; the fetcher's own second number is
        // ignored.
        QMetaObject::invokeMethod(
            this, [this, received, total] { emit progress(received, total); }, Qt::QueuedConnection);
    };
    const net::FetchResult fetched = m_fetcher->get(info.url, limits, &stop);
    // Flushed and closed before the file is measured or removed by name; buffered bytes would
    // otherwise be missing from its size.
    const bool flushed = file.flush();
    file.close();
    if (!fetched.ok) {
        QFile::remove(part);
        result = fetchFailure(fetched, Outcome::LostFile);
        // fetchFailure builds a new result, so the info has to be put back.
        result.info = info;
        // The stop flag overrides the failure the fetcher reported, so a stopped download does not
        // show up as a lost connection.
        if (stop)
            result.outcome = Outcome::Cancelled;
        if (fetched.failure == net::FetchFailure::TooLong)
            result.detail = QStringLiteral("the server sent more than the signed %1 bytes").arg(info.size);
        return result;
    }
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&hash, reinterpret_cast<unsigned char*>(digest.data()));
    // The limit on the fetch only catches excess. If 900 of 1000 signed bytes arrive and the fetch
    // still counts as complete, the size test stops them here.
    if (!flushed || QFileInfo(part).size() != info.size || digest != info.sha256) {
        QFile::remove(part);
        result.outcome = Outcome::Rejected;
        result.detail = QStringLiteral("the downloaded file does not match the signed size and SHA-256");
        return result;
    }
    const QString failure = installUpdate(part, m_settings.program);
    // An empty string from installUpdate means success; any other text becomes the detail.
    result.outcome = failure.isEmpty() ? Outcome::Installed : Outcome::Failed;
    result.detail = failure;
    return result;
}

AutomaticCheck::AutomaticCheck(Updater& updater, std::function<bool()> online, QObject* parent)
    : QObject(parent)
    , m_updater(updater)
    , m_online(std::move(online))
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(FirstDelayMs);
    connect(m_timer, &QTimer::timeout, this, &AutomaticCheck::tick);
    connect(&m_updater, &Updater::checked, this, [this](const UpdateResult& result) {
        // Only an automatic check restarts the timer, now with a delay of 1000000 ms, nearly 17
        // minutes. After other outcomes it stays stopped.
        if (result.automatic && result.outcome == Outcome::HostUnreachable) {
            m_timer->setInterval(RetryDelayMs);
            m_timer->start();
        }
    });
    if (m_updater.isConfigured())
        m_timer->start();
}

void AutomaticCheck::tick() {
    if (!m_online())
        return;
    // The timer repeats, so offline it simply ticks again after the same interval. It is stopped
    // before the check starts, and the handler of checked decides whether it runs again.
    m_timer->stop();
    m_updater.check(true);
}

} // namespace kzw::update
