/*
 * Answers GET requests under the program's scheme from two sources: page bytes held in memory and
 * files under one folder. publishPage stores bytes under a new number and returns a URL carrying
 * it; when the engine loads that URL, requestStarted looks the number up again. Other URLs go
 * through fileFor, which yields a canonical path or nothing, and contentTypeFor picks the type the
 * file is sent with.
 */
#include "web/appscheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kzw::web {

namespace {

const QString PageHost = QStringLiteral("page");
const QString AppHost = QStringLiteral("app");
const QString WordPath = QStringLiteral("/word");
// Old pages stay reachable for a while, so going back in the history still finds them.
constexpr int KeptPages = 8;

// The types the program's own pages are made of. Anything else asks the desktop's MIME database,
// which costs about a megabyte of the process the first time.
struct KnownType {
    QLatin1StringView suffix;
    const char* type;
};
constexpr KnownType KnownTypes[] = {
    {QLatin1StringView("html"), "text/html"},    {QLatin1StringView("htm"), "text/html"},
    {QLatin1StringView("css"), "text/css"},      {QLatin1StringView("js"), "text/javascript"},
    {QLatin1StringView("svg"), "image/svg+xml"}, {QLatin1StringView("png"), "image/png"},
    {QLatin1StringView("jpg"), "image/jpeg"},    {QLatin1StringView("jpeg"), "image/jpeg"},
    {QLatin1StringView("gif"), "image/gif"},     {QLatin1StringView("webp"), "image/webp"},
    {QLatin1StringView("mp3"), "audio/mpeg"},    {QLatin1StringView("woff2"), "font/woff2"},
};

} // namespace

QByteArray contentTypeFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    for (const KnownType& known : KnownTypes) {
        // suffix() is what follows the last dot, so both a.min.js and A.JS count as js.
        if (suffix.compare(known.suffix, Qt::CaseInsensitive) == 0)
            return known.type;
    }
    // Built at the first suffix not in the table and kept for later calls; MatchExtension goes by
    // the name without reading the file.
    static const QMimeDatabase mimeTypes;
    return mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

void registerAppScheme() {
    // An unregistered scheme comes back with an empty name, which tells a first call from a
    // repeat.
    if (!QWebEngineUrlScheme::schemeByName(AppScheme).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(AppScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// canonicalFilePath is empty for a folder that does not exist; fileFor then refuses all files.
AppSchemeHandler::AppSchemeHandler(const QString& programFolder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_folder(QFileInfo(programFolder).canonicalFilePath()) {}

QUrl AppSchemeHandler::publishPage(const QByteArray& html) {
    const quint64 id = m_nextPage++;
    m_pages.insert(id, html);
    // Numbers only grow and the map is sorted by them, so begin() is the oldest page: storing page
    // 9 drops page 1.
    while (m_pages.size() > KeptPages)
        m_pages.erase(m_pages.begin());
    QUrl url;
    url.setScheme(QString::fromLatin1(AppScheme));
    url.setHost(PageHost);
    url.setPath(WordPath);
    url.setQuery(QString::number(id));
    return url;
}

QString AppSchemeHandler::fileFor(const QUrl& url) const {
    if (m_folder.isEmpty() || url.scheme() != QLatin1String(AppScheme))
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    QString candidate;
    if (url.host() == AppHost)
        candidate = m_folder + QLatin1Char('/') + path;
    else if (url.host() == PageHost)
        candidate = path;
    else
        return QString();
    // canonicalFilePath resolves links and "..", and collapses the double slash of app URLs; it is
    // empty when nothing exists there.
    const QFileInfo info(candidate);
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps siblings out: with the folder /opt/kzw, /opt/kzw2/a.css does not
    // match.
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(m_folder + QLatin1Char('/')))
        return QString();
    return canonical;
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    if (url.host() == PageHost && url.path() == WordPath) {
        // A query that is not a number converts to 0, which is never issued because numbering
        // starts at 1.
        const auto page = m_pages.constFind(url.query().toULongLong());
        if (page == m_pages.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Owned by the job, so it lasts as long as the reply; it holds the bytes itself, so
        // dropping the page later does no harm.
        auto* buffer = new QBuffer(job);
        buffer->setData(*page);
        // The builder hands over UTF-8; say so, whatever the template declares or leaves out.
        job->reply("text/html; charset=utf-8", buffer);
        return;
    }
    const QString path = fileFor(url);
    if (path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    job->reply(contentTypeFor(path), file);
}

} // namespace kzw::web
