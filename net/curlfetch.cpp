/*
 * Carries out HTTP requests with libcurl, blocking the calling thread and using a fresh easy
 * handle for each try. get() builds a request and hands it to send(), which decides how
 * credentials are offered and calls perform() once or twice. During a try libcurl calls onBody(),
 * onHeader() and onProgress(), which share one Transfer on the stack of perform(). failureOf()
 * then combines the flags left there with libcurl's code to name the failure. No state is carried
 * from one request to the next.
 */
#include "net/curlfetch.h"

#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kzw::net {

namespace {

// The callbacks run on the thread inside curl_easy_perform(), so these fields need no lock. The
// flags record why a callback stopped the transfer, which libcurl's own code does not tell.
struct Transfer {
    QByteArray body;
    qint64 received = 0;
    qint64 maxBytes = 0;
    bool tooLong = false;
    bool sinkRefused = false;
    bool offersBasic = false; // a WWW-Authenticate header offered Basic
    const std::atomic<bool>* cancel = nullptr;
    const FetchLimits* limits = nullptr;
};

// Returning a count other than the one handed in makes libcurl end the transfer with a write
// error. The limit is tested before anything is stored: with a limit of 65536 and 60000 received,
// a piece of 16384 is refused whole, while a body of exactly 65536 passes.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    if (transfer->received + bytes > transfer->maxBytes) {
        transfer->tooLong = true;
        return 0; // stops the transfer: a chunked body has no length to refuse it by beforehand
    }
    // Counted before the sink is asked, so perform() knows the sink was given bytes even if it
    // refused them.
    transfer->received += bytes;
    if (transfer->limits->sink) {
        if (!transfer->limits->sink(data, bytes)) {
            transfer->sinkRefused = true;
            return 0;
        }
    } else {
        transfer->body.append(data, bytes);
    }
    return size_t(bytes);
}

// A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK. libcurl also calls this
// while no data flows, so a stalled request still notices the cancel flag.
int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    if (transfer->limits->progress)
        transfer->limits->progress(qint64(received), qint64(total));
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

// The flags come first: both stops made by onBody() reach here as the same write error, which the
// switch would report as Interrupted.
FetchFailure failureOf(CURLcode code, const Transfer& transfer, long status) {
    if (transfer.tooLong)
        return FetchFailure::TooLong;
    if (transfer.sinkRefused || code == CURLE_ABORTED_BY_CALLBACK)
        return FetchFailure::Cancelled;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return FetchFailure::Refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return FetchFailure::Unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return FetchFailure::Certificate;
    // The connect, total and low-speed limits all end with this code, so the status and byte count
    // decide. Status 200 with 1000 bytes received is Interrupted.
    case CURLE_OPERATION_TIMEDOUT:
        // A time-out before any answer means the host was never reached.
        return status == 0 && transfer.received == 0 ? FetchFailure::Unreachable : FetchFailure::Interrupted;
    default:
        return FetchFailure::Interrupted;
    }
}

} // namespace

CurlFetcher::CurlFetcher() {
    static std::once_flag initialised;
    // libcurl's global set-up has to come before the first handle, and fetchers may be constructed
    // on several threads, so it is run exactly once.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchResult CurlFetcher::get(const QString& url, const FetchLimits& limits, const std::atomic<bool>* cancel) {
    HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "text/html, */*"}};
    return send(request, limits, cancel);
}

// QUrl gives scheme and host in lower case and an IPv6 host without its brackets, so plain
// comparisons are enough.
bool sendsCredentialsAtOnce(const QString& url) {
    const QUrl parsed(url);
    if (parsed.scheme() == u"https")
        return true;
    // Plain http only where nothing goes over a network: this computer.
    const QString host = parsed.host();
    if (host == u"localhost" || host == u"::1")
        return true;
    const QStringList parts = host.split(u'.');
    bool numeric = parts.size() == 4;
    for (const QString& part : parts) {
        bool number = false;
        // toUInt() returns 0 for text that is no number, which would pass the range test; number
        // is therefore checked as well, after the call has set it.
        numeric = numeric && part.toUInt(&number) <= 255 && number;
    }
    return numeric && parts.front() == u"127";
}

namespace {

// The bytes of one request's credentials, alive for the transfer.
struct Credentials {
    QByteArray user;
    QByteArray password;
    // Zero makes perform() set no authentication options at all.
    long methods = 0; // CURLAUTH_*
};

// libcurl passes one header line at a time without a closing NUL, hence the explicit length. The
// line is lower-cased because header and scheme names ignore case, and 17 is the length of
// "www-authenticate:". The full count must be returned or the transfer is aborted.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed().toLower();
    if (line.startsWith("www-authenticate:") && line.mid(17).trimmed().startsWith("basic"))
        static_cast<Transfer*>(user)->offersBasic = true;
    return size * count;
}

// Makes one try. The status and the two output flags are filled in even when the try fails,
// because send() needs them to decide on a second one.
FetchResult perform(const HttpRequest& request, const FetchLimits& limits, const std::atomic<bool>* cancel,
                    const Credentials& credentials, bool& offersBasic, bool& bodyTaken) {
    FetchResult result;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.failure = FetchFailure::Refused;
        result.error = QStringLiteral("libcurl could not start a request");
        return result;
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers)
        list = curl_slist_append(list, QByteArray(name + ": " + value).constData());
    if (!request.body.isEmpty() || request.method == "PUT")
        list = curl_slist_append(list, "Expect:"); // no 100-continue round trip
    // libcurl keeps only a pointer to this list, so it must live until the transfer is over.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, &curl_slist_free_all);
    Transfer transfer;
    transfer.maxBytes = limits.maxBodyBytes;
    transfer.cancel = cancel;
    transfer.limits = &limits;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = request.url.toUtf8();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    // Another scheme fails as CURLE_UNSUPPORTED_PROTOCOL, which failureOf() turns into Refused.
    // The redirect option below holds followed addresses to the same two schemes.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // When redirects are not followed, a 3xx reply completes normally and is turned into a Status
    // failure by the range check further down.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, limits.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, long(limits.lowSpeedBytesPerSecond));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedSeconds));
    // Keeps libcurl from using signals for its time-outs, which does not suit a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (request.method != "GET")
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    // The body is not copied, so request must outlive the transfer. The explicit size lets it
    // contain NUL bytes, and a PUT with an empty body still announces a length of zero.
    if (!request.body.isEmpty() || request.method == "PUT") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, ""); // cookies kept for this request only
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // Without this libcurl never calls onProgress(), and cancelling would have no effect.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    if (credentials.methods != 0) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, credentials.methods);
        curl_easy_setopt(handle, CURLOPT_USERNAME, credentials.user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, credentials.password.constData());
    }

    const CURLcode code = curl_easy_perform(handle);
    // Read before the code is checked, since a transfer that broke off may already have a status,
    // which failureOf() uses.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    offersBasic = transfer.offersBasic;
    // A sink is also given the body of an error reply such as a 401, and those bytes cannot be
    // taken back.
    bodyTaken = limits.sink && transfer.received > 0;
    if (code != CURLE_OK) {
        result.failure = failureOf(code, transfer, result.status);
        if (transfer.tooLong)
            result.error = QStringLiteral("the reply is longer than %1 bytes").arg(limits.maxBodyBytes);
        else
            result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    // libcurl counts any complete reply as a success, a 404 included, so the status has to be
    // judged here.
    if (result.status < 200 || result.status > 299) {
        result.failure = FetchFailure::Status;
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        return result;
    }
    result.ok = true;
    result.body = std::move(transfer.body);
    return result;
}

} // namespace

// Without a user name there is a single try with no credentials, even if a password is set.
FetchResult CurlFetcher::send(const HttpRequest& request, const FetchLimits& limits,
                              const std::atomic<bool>* cancel) {
    if (request.url.isEmpty()) {
        FetchResult result;
        result.failure = FetchFailure::Refused;
        result.error = QStringLiteral("no address");
        return result;
    }
    Credentials credentials{limits.user.toUtf8(), limits.password.toUtf8(), 0};
    // Where the credentials cannot be read on the way (https, or this computer) they go with the
    // first request: a server's 401 to a bare request would double every request it counts. Elsewhere
    // the server names its scheme first, so a password is not sent in the clear unasked.
    const bool atOnce = !limits.user.isEmpty() && sendsCredentialsAtOnce(request.url);
    // With one method libcurl sends it straight away. With two it first sends a bare request, then
    // chooses from what the 401 offers, preferring Digest.
    if (!limits.user.isEmpty())
        credentials.methods = atOnce ? long(CURLAUTH_BASIC) : long(CURLAUTH_BASIC | CURLAUTH_DIGEST);
    bool offersBasic = false;
    bool bodyTaken = false;
    FetchResult result = perform(request, limits, cancel, credentials, offersBasic, bodyTaken);
    // A server that wants another scheme (Digest) refuses Basic and names its own: ask again.
    if (atOnce && result.status == 401 && !offersBasic && !bodyTaken) {
        // Had the server offered Basic, the name or password was wrong and a repeat would fail
        // too. Had the sink been given bytes, a second reply would follow the first into it.
        credentials.methods = long(CURLAUTH_BASIC | CURLAUTH_DIGEST);
        // The limits start afresh for this try, so the default total of 5000 ms can become 10
        // seconds for the whole call.
        result = perform(request, limits, cancel, credentials, offersBasic, bodyTaken);
    }
    return result;
}

} // namespace kzw::net
