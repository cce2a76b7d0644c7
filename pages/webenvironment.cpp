/*
 * Owns the scheme handler and the web profile that word pages share. The handler exists from
 * construction, while the profile waits for the first call of profile(), which creates it and
 * applies its settings once.
 */
#include "pages/webenvironment.h"

#include "pages/appscheme.h"

#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace kzw::pages {

WebEnvironment::WebEnvironment(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_scheme(new AppSchemeHandler(programFolder, this)) {}

QWebEngineProfile* WebEnvironment::profile() const {
    if (!m_profile)
        const_cast<WebEnvironment*>(this)->createProfile();
    return m_profile;
}

void WebEnvironment::createProfile() {
    // Made without a storage name, which is what keeps the profile off the disk; passing a name
    // would make it persistent.
    m_profile = new QWebEngineProfile(this);
    m_profile->installUrlSchemeHandler(AppScheme, m_scheme);
    // Pages made on this profile take these settings as their defaults.
    QWebEngineSettings* settings = m_profile->settings();
    // Word pages reach the program's files only through the scheme, never through file://.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
}

WebEnvironment::~WebEnvironment() = default;

void prepareForWebViews(QWidget* parent) {
    static const QStringList withoutOpenGL = {QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                              QStringLiteral("vnc"), QStringLiteral("linuxfb")};
    if (withoutOpenGL.contains(QGuiApplication::platformName()))
        return;
    // Qt chooses a window's surface by its child widgets. With this one in place before the window
    // is shown, a web view added later need not force Qt to recreate the native window.
    auto* textureHint = new QOpenGLWidget(parent);
    textureHint->setObjectName(QStringLiteral("textureHint"));
    textureHint->hide();
}

} // namespace kzw::pages
