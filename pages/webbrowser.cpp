/*
 * Wraps Qt's web view in navigation methods and passes its page's events on as signals of its own.
 * The constructor makes a WebPage on the profile of the WebEnvironment, which creates that profile
 * if it is the first to ask, and wires the signals to this page. HTML text takes a detour: the
 * scheme handler publishes the bytes and the view loads the address it returns.
 */
#include "pages/webbrowser.h"

#include "pages/appscheme.h"
#include "pages/newwindowfactory.h"
#include "pages/scalefollower.h"
#include "pages/webenvironment.h"

#include <QAction>

namespace kzw::pages {

WebPage::WebPage(QWebEngineProfile* profile, NewWindowFactory* newWindows, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_newWindows(newWindows) {}

QWebEnginePage* WebPage::createWindow(QWebEnginePage::WebWindowType type) {
    // Without a factory the null page makes Qt open no window.
    return m_newWindows ? m_newWindows->createWindow(type) : nullptr;
}

WebBrowser::WebBrowser(WebEnvironment& web, NewWindowFactory* newWindows, QWidget* parent)
    : QWebEngineView(parent)
    , m_web(web)
    , m_page(new WebPage(web.profile(), newWindows, this)) {
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Runs for failed loads too, and before the signal, so the environment knows of the load
        // before the listeners do.
        m_web.pageLoaded();
        emit DocumentComplete(url(), ok);
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebBrowser::ProgressChange);
    connect(m_page, &QWebEnginePage::linkHovered, this, &WebBrowser::StatusTextChange);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebBrowser::WindowClosing);
    const auto reportCommand = [this](QWebEnginePage::WebAction action, Command command) {
        QAction* trigger = m_page->action(action);
        // QAction::changed fires for other properties as well, so listeners may get the same
        // enabled state more than once.
        connect(trigger, &QAction::changed, this,
                [this, trigger, command] { emit CommandStateChange(command, trigger->isEnabled()); });
    };
    reportCommand(QWebEnginePage::Back, CommandBack);
    reportCommand(QWebEnginePage::Forward, CommandForward);
    new ScaleFollower(*this);
}

void WebBrowser::Navigate(const QString& address) {
    // The text is parsed as it stands: an address without a scheme gets none added.
    load(QUrl(address));
}

void WebBrowser::LoadHtml(const QByteArray& html) {
    // Served by the program's scheme: no size limit, and the page's relative files resolve there.
    load(m_web.scheme()->publishPage(html));
}

void WebBrowser::GoBack() {
    back();
}

void WebBrowser::GoForward() {
    forward();
}

QString WebBrowser::LocationName() const {
    return title();
}

QString WebBrowser::LocationURL() const {
    return url().toString();
}

} // namespace kzw::pages
