/*
 * Works on a WebDAV folder through HTTP requests under one base address and turns each outcome
 * into a failure kind with a message for the learner. The requests all pass through one method,
 * which checks the address and the name before sending, applies limits and login, and translates
 * the fetch result. The operations on top reinterpret some answers, because the same status means
 * different things when listing, writing or making a folder. The connection test chains listing
 * and folder making.
 */
#include "sync/davfolder.h"

#include "net/httpfetch.h"

#include <QHostAddress>
#include <QUrl>

namespace kzw::sync {

namespace {

constexpr auto PropfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                              "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getcontentlength/>"
                              "</D:prop></D:propfind>";

// 409 joins 404 because WebDAV answers it when a parent folder is missing, and 412 means Exists
// because putNew writes with If-None-Match set to *. A redirect is reported as a failure of its
// own. Kinds without a case, such as TooLong, become Broken, and request gives TooLong and
// Unavailable their own texts.
DavFailure failureOf(const net::FetchResult& fetched) {
    using net::FetchFailure;
    switch (fetched.failure) {
    case FetchFailure::None:
        return DavFailure::None;
    case FetchFailure::Unreachable:
        return DavFailure::Unreachable;
    case FetchFailure::Certificate:
        return DavFailure::Certificate;
    case FetchFailure::Refused:
        return DavFailure::Address;
    case FetchFailure::Status:
        if (fetched.status >= 300 && fetched.status < 400)
            return DavFailure::Redirect;
        switch (fetched.status) {
        case 401:
            return DavFailure::Login;
        case 403:
            return DavFailure::Permission;
        case 404:
        case 409:
            return DavFailure::NotFound;
        case 412:
            return DavFailure::Exists;
        case 507:
            return DavFailure::Full;
        default:
            return DavFailure::Broken;
        }
    default:
        return DavFailure::Broken;
    }
}

} // namespace

QString addressProblem(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("服务器地址无效");
    // A query or fragment would swallow the relative path that urlOf appends, and the login is
    // taken from the settings instead.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QStringLiteral("服务器地址中不能含有用户名、密码、查询或片段");
    if (url.scheme() == u"https")
        return {};
    // QHostAddress parses literal addresses and does not look names up, so over http the loopback
    // address passes while the name localhost does not.
    if (url.scheme() == u"http" && QHostAddress(url.host()) == QHostAddress(QHostAddress::LocalHost))
        return {};
    return url.scheme() == u"http" ? QStringLiteral("服务器地址必须使用 https（只有 127.0.0.1 可以用 http）")
                                   : QStringLiteral("服务器地址必须以 https:// 开头");
}

QString davMessage(DavFailure failure, long status, const QString& detail) {
    switch (failure) {
    case DavFailure::None:
        return {};
    case DavFailure::Address:
        return detail.isEmpty() ? QStringLiteral("服务器地址无效") : detail;
    case DavFailure::Unreachable:
        return QStringLiteral("无法连接服务器：请检查服务器地址和网络连接");
    case DavFailure::Login:
        return QStringLiteral("登录失败：用户名或密码（应用密码）不对");
    case DavFailure::Permission:
        return QStringLiteral("没有权限：服务器不允许读写同步目录");
    case DavFailure::Certificate:
        return QStringLiteral("服务器证书不受信任：它不是受信任的机构签发的，或不属于这个地址");
    case DavFailure::Full:
        return QStringLiteral("服务器空间已满");
    case DavFailure::Redirect:
        return QStringLiteral("服务器要求转到其他地址（HTTP %1），请检查服务器地址").arg(status);
    case DavFailure::Exists:
        return QStringLiteral("服务器上已有同名文件");
    case DavFailure::NotFound:
        return QStringLiteral("服务器上没有这个目录（HTTP %1）").arg(status);
    case DavFailure::Broken:
        // With status 0 there is no HTTP code to show, so the text speaks of an interrupted sync
        // instead.
        return status ? QStringLiteral("服务器出错（HTTP %1）").arg(status)
                      : QStringLiteral("同步中断：连接断开或服务器响应太慢");
    }
    return {};
}

DavFolder::DavFolder(net::HttpFetcher& fetcher, DavSettings settings, const std::atomic<bool>* cancel)
    : m_fetcher(fetcher)
    , m_settings(std::move(settings))
    , m_cancel(cancel) {
    // Relative names are appended directly, so without the slash a base ending in dav and the name
    // a.bin would run together as dava.bin.
    if (!m_settings.address.endsWith(u'/'))
        m_settings.address += u'/';
}

// Encodes each part on its own so the slashes between parts survive: a b/c#1 becomes a%20b/c%231.
// Left as it is, the # would start a fragment.
QString DavFolder::urlOf(const QString& relative) const {
    QString path;
    const QStringList parts = relative.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += u'/';
        path += QString::fromLatin1(QUrl::toPercentEncoding(parts.at(i)));
    }
    return m_settings.address + path;
}

DavResult DavFolder::request(const QByteArray& method, const QString& relative,
                             QList<std::pair<QByteArray, QByteArray>> headers, const QByteArray& body,
                             qint64 maxBytes) {
    DavResult result;
    if (const QString problem = addressProblem(m_settings.address); !problem.isEmpty()) {
        result.failure = DavFailure::Address;
        result.message = problem;
        return result;
    }
    const QStringList parts = relative.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Dot parts pass percent-encoding unchanged and could lead out of the sync folder, so a
        // name like ../x is refused before anything is sent.
        const QString& part = parts.at(i);
        // Only the last part may be empty (a folder's trailing slash, or the folder itself).
        if ((part.isEmpty() && i + 1 < parts.size()) || part == u"." || part == u"..") {
            result.failure = DavFailure::Address;
            result.message = QStringLiteral("无效的同步文件名：%1").arg(relative);
            return result;
        }
    }
    net::HttpRequest http;
    http.method = method;
    http.url = urlOf(relative);
    http.headers = std::move(headers);
    http.body = body;
    net::FetchLimits limits;
    limits.connectTimeoutMs = 10000;
    limits.totalTimeoutMs = 60000;
    limits.lowSpeedBytesPerSecond = 512;
    limits.lowSpeedSeconds = 10;
    limits.maxBodyBytes = maxBytes;
    limits.user = m_settings.user;
    limits.password = m_settings.password;
    const net::FetchResult fetched = m_fetcher.send(http, limits, m_cancel);
    result.status = fetched.status;
    result.failure = failureOf(fetched);
    if (fetched.failure == net::FetchFailure::TooLong)
        result.message = QStringLiteral("服务器的回答过大（超过 %1 字节），不予读取").arg(maxBytes);
    else if (fetched.failure == net::FetchFailure::Unavailable)
        result.message = QStringLiteral("本程序的网络模块无法载入，不能连接服务器");
    else
        result.message = davMessage(result.failure, fetched.status);
    if (!result.ok() && fetched.failure != net::FetchFailure::Status)
        result.details = fetched.error;
    // The body of a failed request is left out, so an error page cannot be taken for content.
    if (result.ok())
        result.body = fetched.body;
    return result;
}

// Depth 1 asks for the folder and its direct members. An empty listing means an empty or missing
// folder only when `result` is ok, so callers have to check that first.
Listing DavFolder::list(const QString& relative, DavResult& result, const ListingLimits& limits) {
    result =
        request("PROPFIND", relative, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
                PropfindBody, limits.maxBytes);
    Listing listing;
    if (result.failure == DavFailure::NotFound) {
        result = DavResult(); // not made yet: nothing in it
        return listing;
    }
    if (!result.ok())
        return listing;
    // 207 Multi-Status is WebDAV's answer to PROPFIND. An ordinary web server may answer 200 with
    // a page, which is no listing.
    if (result.status != 207) {
        result.failure = DavFailure::Broken;
        result.message = QStringLiteral("服务器不支持 WebDAV 目录列表（HTTP %1）").arg(result.status);
        return listing;
    }
    listing = readListing(result.body, QUrl(urlOf(relative)).path(), limits);
    if (!listing.ok()) {
        result.failure = DavFailure::Broken;
        result.message = listing.error;
    }
    return listing;
}

DavResult DavFolder::get(const QString& relative, qint64 maxBytes) {
    return request("GET", relative, {}, {}, maxBytes);
}

// Depth 0 asks about the target alone. Success means it is there and NotFound that it is not; any
// other failure leaves the question open, so callers must tell the three apart.
DavResult DavFolder::exists(const QString& relative) {
    DavResult result =
        request("PROPFIND", relative, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                PropfindBody, 64 * 1024);
    return result;
}

DavResult DavFolder::putNew(const QString& relative, const QByteArray& bytes) {
    // Some servers (rclone's among them) ignore If-None-Match and would overwrite: look first. Only
    // this computer writes into its own folder, so nothing can come between the look and the write.
    DavResult there = exists(relative);
    if (there.ok()) {
        there.failure = DavFailure::Exists;
        there.message = davMessage(DavFailure::Exists, there.status, {});
        return there;
    }
    // Only a definite NotFound lets the write go on. An unreachable server or a failed login comes
    // back as it is.
    if (there.failure != DavFailure::NotFound)
        return there;
    DavResult result =
        request("PUT", relative, {{"If-None-Match", "*"}, {"Content-Type", "application/octet-stream"}},
                bytes, 64 * 1024);
    // A write refused where the folder is there: read-only servers answer 404 or 405 as well as 403.
    if (result.status == 404 || result.status == 405) {
        result.failure = DavFailure::Permission;
        result.message = davMessage(DavFailure::Permission, result.status, {});
    }
    return result;
}

// A folder that already exists counts as success, so the call can be repeated.
DavResult DavFolder::makeFolder(const QString& relative) {
    DavResult result = request("MKCOL", relative, {}, {}, 64 * 1024);
    // 405 (Method Not Allowed) means the folder is there already, except on a server that refuses
    // every write with it: then the folder is not there.
    if (result.status == 405) {
        // The probe asks for the folder form with a trailing slash: abc becomes abc/. An empty
        // name stays empty, since the base address already ends in one.
        const DavResult there =
            exists(relative.isEmpty() || relative.endsWith(u'/') ? relative : relative + u'/');
        if (there.ok())
            return DavResult();
        result.failure = DavFailure::Permission;
        result.message = davMessage(DavFailure::Permission, result.status, {});
    }
    return result;
}

// Stops at the first step that fails and returns that step's result. It is more than a read: a
// test that succeeds leaves the sync folder and the folder named by `installId` on the server.
DavResult testConnection(net::HttpFetcher& fetcher, const DavSettings& settings, const QString& installId,
                         const std::atomic<bool>* cancel) {
    DavResult result;
    if (const QString problem = addressProblem(settings.address); !problem.isEmpty()) {
        result.failure = DavFailure::Address;
        result.message = problem;
        return result;
    }
    DavFolder folder(fetcher, settings, cancel);
    folder.list(QString(), result);
    if (!result.ok())
        return result;
    // A folder that is not there yet lists empty: making it is the first write a sync makes.
    result = folder.makeFolder(QString());
    if (!result.ok())
        return result;
    // MKCOL makes one level only, so the folder above has to exist before this one.
    return folder.makeFolder(installId);
}

} // namespace kzw::sync
