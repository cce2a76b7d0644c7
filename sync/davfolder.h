#pragma once

#include "sync/propfind.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace kzw::net {
class HttpFetcher;
}

namespace kzw::sync {

// Where the learner's server is and who they are there. The password is handed in for a request
// and never written anywhere by this class.
struct DavSettings {
    QString address; // the folder's address: https, or http on 127.0.0.1 only
    QString user;
    QString password;
};

// Why an address cannot be used (empty when it can): not http(s), http anywhere but 127.0.0.1, a
// name and password inside it, a query or a fragment.
QString addressProblem(const QString& address);

// What went wrong with a request, as the settings' "测试连接" and the status bar name it.
enum class DavFailure {
    None,
    Address,     // the address cannot be used
    Unreachable, // no connection (name, route, refused, time-out)
    Login,       // 401: the user name or password is wrong
    Permission,  // 403: no right to read or write
    Certificate, // the server's certificate is not trusted
    Full,        // 507: the server has no room
    Redirect,    // 3xx: the server sends elsewhere, which is never followed
    Exists,      // 412: a file that must be new is there already
    NotFound,    // 404 (409 for a folder whose parent is missing)
    Broken,      // the connection broke, an answer too long, a reply that makes no sense
};

struct DavResult {
    DavFailure failure = DavFailure::None;
    QString message; // for the learner, in Chinese; empty on success
    QString details; // the library's own words for it, shown only as "详细信息"; may be empty
    long status = 0;
    QByteArray body;
    bool ok() const { return failure == DavFailure::None; }
};

// The text the learner reads for a failure. `detail` is ours (an address problem) and is used only
// for DavFailure::Address; a library's words go to DavResult::details instead.
QString davMessage(DavFailure failure, long status, const QString& detail = {});

// The learner's sync folder on a WebDAV server. Names inside it are handed in as relative paths of
// plain names ("<install id>/12.log") and percent-encoded here. Blocking: use it on a worker thread;
// a request in progress gives up soon after `cancel` becomes true.
class DavFolder final {
public:
    DavFolder(net::HttpFetcher& fetcher, DavSettings settings, const std::atomic<bool>* cancel = nullptr);

    // The entries directly inside the folder (`relative` empty) or a folder in it ("<id>/"), read
    // within `limits`. A missing folder is an empty listing.
    Listing list(const QString& relative, DavResult& result, const ListingLimits& limits = {});
    // A file's bytes, at most `maxBytes` of them.
    DavResult get(const QString& relative, qint64 maxBytes);
    // Writes a file that must not exist yet (If-None-Match: *): Exists when it does, and then nothing
    // is written.
    DavResult putNew(const QString& relative, const QByteArray& bytes);
    // Makes a folder; one that is there already is success.
    DavResult makeFolder(const QString& relative);

private:
    // Whether the file or folder is there: success when it is, NotFound when it is not.
    DavResult exists(const QString& relative);
    DavResult request(const QByteArray& method, const QString& relative,
                      QList<std::pair<QByteArray, QByteArray>> headers, const QByteArray& body,
                      qint64 maxBytes);
    QString urlOf(const QString& relative) const;

    net::HttpFetcher& m_fetcher;
    DavSettings m_settings;
    const std::atomic<bool>* m_cancel;
};

// "测试连接": whether the settings reach a sync folder this computer can use. In order: the address,
// a listing of the folder (reachability, certificate, login, a WebDAV server), then the computer's
// own folder made in it (the right to write; made once, as the first sync would). Nothing else is
// written and nothing is deleted. The result names the first step that failed.
DavResult testConnection(net::HttpFetcher& fetcher, const DavSettings& settings, const QString& installId,
                         const std::atomic<bool>* cancel = nullptr);

} // namespace kzw::sync
