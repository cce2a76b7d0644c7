#pragma once

#include <QByteArray>
#include <QMap>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace kzw::web {

// The program's own URL scheme.
inline constexpr char AppScheme[] = "kzw";

// Registers the scheme with the web engine, once: later calls do nothing. It must run before the
// first profile is made.
void registerAppScheme();

// The content type a file is served with, by its suffix.
QByteArray contentTypeFor(const QString& path);

// Serves the program's own content and nothing else:
//  - kzw://page/word?<n>: a word page handed over with publishPage(), its bytes unchanged;
//  - kzw://page/<absolute path>: a file under the program folder, as word pages name them once the
//    authoring prefix has become the program folder;
//  - kzw://app/<relative path>: a file under the program folder (the home page, resources).
// A path that leaves the folder (through "..", a link or otherwise) is refused.
class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit AppSchemeHandler(const QString& programFolder, QObject* parent = nullptr);

    // Keeps a page's bytes and returns the address that serves them; each call gets a new address.
    QUrl publishPage(const QByteArray& html);
    // The file a URL may serve, or an empty text when it may serve none.
    QString fileFor(const QUrl& url) const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_folder; // canonical, without a trailing separator
    QMap<quint64, QByteArray> m_pages;
    quint64 m_nextPage = 1;
};

} // namespace kzw::web
