#include "net/curlfetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kzw::net {

namespace {

struct Transfer {
    QByteArray body;
    qint64 received = 0;
    qint64 maxBytes = 0;
    bool tooLong = false;
    bool sinkRefused = false;
    const std::atomic<bool>* cancel = nullptr;
    const FetchLimits* limits = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    if (transfer->received + bytes > transfer->maxBytes) {
        transfer->tooLong = true;
        return 0; // stops the transfer: a chunked body has no length to refuse it by beforehand
    }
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

int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    if (transfer->limits->progress)
        transfer->limits->progress(qint64(received), qint64(total));
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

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
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchResult CurlFetcher::get(const QString& url, const FetchLimits& limits, const std::atomic<bool>* cancel) {
    HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "text/html, */*"}};
    return send(request, limits, cancel);
}

FetchResult CurlFetcher::send(const HttpRequest& request, const FetchLimits& limits,
                              const std::atomic<bool>* cancel) {
    FetchResult result;
    const QString& url = request.url;
    if (url.isEmpty()) {
        result.failure = FetchFailure::Refused;
        result.error = QStringLiteral("no address");
        return result;
    }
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
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, &curl_slist_free_all);
    Transfer transfer;
    transfer.maxBytes = limits.maxBodyBytes;
    transfer.cancel = cancel;
    transfer.limits = &limits;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, limits.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, long(limits.lowSpeedBytesPerSecond));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedSeconds));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (request.method != "GET")
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (!request.body.isEmpty() || request.method == "PUT") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, ""); // cookies kept for this request only
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    const QByteArray user = limits.user.toUtf8();
    const QByteArray password = limits.password.toUtf8();
    if (!limits.user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        result.failure = failureOf(code, transfer, result.status);
        if (transfer.tooLong)
            result.error = QStringLiteral("the reply is longer than %1 bytes").arg(limits.maxBodyBytes);
        else
            result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    if (result.status < 200 || result.status > 299) {
        result.failure = FetchFailure::Status;
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        return result;
    }
    result.ok = true;
    result.body = std::move(transfer.body);
    return result;
}

} // namespace kzw::net
