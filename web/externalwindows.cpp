#include "web/externalwindows.h"

#include "web/webenvironment.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEnginePage>

namespace kzw::web {

namespace {

// Takes the first web address its window is sent to, hands it on and goes.
class HandOffPage final : public QWebEnginePage {
public:
    HandOffPage(QWebEngineProfile* profile, ExternalWindows::Opener open)
        : QWebEnginePage(profile)
        , m_open(std::move(open)) {
        // A window that is never sent anywhere does not stay.
        QTimer::singleShot(30000, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || m_handedOff || url.isEmpty() || url.scheme() == QLatin1String("about"))
            return false;
        m_handedOff = true;
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            m_open(url);
        deleteLater();
        return false;
    }

private:
    ExternalWindows::Opener m_open;
    bool m_handedOff = false;
};

} // namespace

ExternalWindows::ExternalWindows(web::WebEnvironment& web, Opener open)
    : m_web(web)
    , m_open(open ? std::move(open) : Opener([](const QUrl& url) { QDesktopServices::openUrl(url); })) {}

QWebEnginePage* ExternalWindows::createWindow(QWebEnginePage::WebWindowType) {
    return new HandOffPage(m_web.profile(), m_open);
}

} // namespace kzw::web
