#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace kzw {
template <typename Interface>
class ModuleObject;
}

namespace kzw::net {

// Bounds of one HTTP request.
struct FetchLimits {
    int connectTimeoutMs = 3000;
    int totalTimeoutMs = 5000;
    // A transfer slower than this many bytes a second for `lowSpeedSeconds` is given up.
    int lowSpeedBytesPerSecond = 16;
    int lowSpeedSeconds = 3;
    // The largest body taken; a longer one fails the request (chunked bodies included).
    qint64 maxBodyBytes = 64 * 1024;
    // Redirects are reported as failures, never followed.
    bool followRedirects = false;
    // Credentials for a server that asks for them, for this request only; never stored.
    QString user;
    QString password;
    // When set, the body goes here piece by piece instead of into FetchResult::body; returning false
    // stops the transfer. Called on the fetching thread.
    std::function<bool(const char* data, qint64 size)> sink;
    // Told of the bytes received so far and the announced total (0 when unknown).
    std::function<void(qint64 received, qint64 total)> progress;
};

// Why a request failed.
enum class FetchFailure {
    None,
    Unreachable, // no connection could be made (name, route, refused, connect time-out)
    Interrupted, // the connection broke or stalled after it was made
    Status,      // the server answered with a status other than 2xx (see FetchResult::status)
    TooLong,     // the body went past FetchLimits::maxBodyBytes
    Cancelled,   // the caller cancelled, or the sink refused more
    Refused,     // not a request this fetcher makes (no address, not http or https)
    Unavailable, // this program cannot fetch: its HTTP module is missing or broken
    Certificate  // the server's certificate is not trusted (or not for its name)
};

// The outcome of a GET: the body of a 2xx reply, or the failure's text.
struct FetchResult {
    bool ok = false;
    FetchFailure failure = FetchFailure::None;
    long status = 0; // the HTTP status when a reply arrived
    QByteArray body;
    QString error;
};

// One request of any method (the WebDAV ones: PROPFIND, MKCOL, PUT), with headers of its own and a
// body to send.
struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers; // {"Depth", "1"}
    QByteArray body;
};

// Makes blocking HTTP GET requests over http and https only. Safe to use from a worker thread; a
// request in progress gives up soon after `cancel` becomes true.
class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual FetchResult get(const QString& url, const FetchLimits& limits,
                            const std::atomic<bool>* cancel = nullptr) = 0;
    // Sends any request. A fetcher that makes GETs only answers a plain GET and refuses the rest.
    // (Inline: the module's fetcher derives from this class and links nothing of the program.)
    virtual FetchResult send(const HttpRequest& request, const FetchLimits& limits,
                             const std::atomic<bool>* cancel = nullptr) {
        if (request.method == "GET" && request.headers.isEmpty() && request.body.isEmpty())
            return get(request.url, limits, cancel);
        FetchResult result;
        result.failure = FetchFailure::Refused;
        result.error = QStringLiteral("this fetcher makes GET requests only");
        return result;
    }
};

// The HTTP client of the program: CurlFetcher (curlfetch.h) in the module kzw_fetch, loaded at the
// first request, so a start that fetches nothing keeps libcurl and its TLS libraries out of memory.
// When the module cannot be loaded, every request fails as Unavailable with the reason.
class ModuleFetcher final : public HttpFetcher {
public:
    explicit ModuleFetcher(QString moduleDirectory);
    ~ModuleFetcher() override;
    FetchResult get(const QString& url, const FetchLimits& limits,
                    const std::atomic<bool>* cancel = nullptr) override;
    FetchResult send(const HttpRequest& request, const FetchLimits& limits,
                     const std::atomic<bool>* cancel = nullptr) override;

private:
    // The module's fetcher, made at the first request (requests come from worker threads, sometimes
    // two at once).
    std::unique_ptr<ModuleObject<HttpFetcher>> m_fetcher;
};

// What the module kzw_fetch exports: makes its fetcher, owned by the caller.
inline constexpr char makeFetcherSymbol[] = "kzw_make_fetcher";
using MakeFetcher = HttpFetcher* (*)();

} // namespace kzw::net
