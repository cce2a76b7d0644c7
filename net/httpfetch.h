#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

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
};

// The outcome of a GET: the body of a 2xx reply, or the failure's text.
struct FetchResult {
    bool ok = false;
    long status = 0; // the HTTP status when a reply arrived
    QByteArray body;
    QString error;
};

// Makes blocking HTTP GET requests over http and https only. Safe to use from a worker thread; a
// request in progress gives up soon after `cancel` becomes true.
class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    virtual FetchResult get(const QString& url, const FetchLimits& limits, const std::atomic<bool>* cancel = nullptr) = 0;
};

// HttpFetcher over libcurl.
class CurlFetcher final : public HttpFetcher {
public:
    CurlFetcher();
    FetchResult get(const QString& url, const FetchLimits& limits, const std::atomic<bool>* cancel = nullptr) override;
};

} // namespace kzw::net
