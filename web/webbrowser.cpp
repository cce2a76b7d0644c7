/*
 * Wraps Qt's web view in the calls and signals the windows use, and carries look-ups from a page
 * to the WebEnvironment. The constructor ties the page to the shared profile, passes the page's
 * signals on and registers the object the look-up script calls. A look-up comes either from that
 * script, through LookupChannelObject and requestLookup, or from the context menu. Both meet in
 * lookUpAt, which turns the place into global coordinates and hands it to the environment.
 */
#include "web/webbrowser.h"

#include "common/text.h"
#include "web/appscheme.h"
#include "web/newwindowfactory.h"
#include "web/scalefollower.h"
#include "web/webenvironment.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>

namespace kzw::web {

namespace {

// What the page's look-up script reaches through the web channel: one call, no answer.
class LookupChannelObject final : public QObject {
    Q_OBJECT
public:
    // Made a child of the browser it refers to, since registering with a web channel does not pass
    // ownership.
    explicit LookupChannelObject(WebBrowser& browser)
        : QObject(&browser)
        , m_browser(browser) {}

    // The parameters must keep the order of the array the script builds: selection, hyphenated
    // whole, left, top, width, height. Both texts are cut again here, so the limit does not depend
    // on the script.
    Q_INVOKABLE void request(const QString& selection, const QString& hyphenated, double left, double top,
                             double width, double height) {
        m_browser.requestLookup(selection.left(LongestHandedSelection), QRectF(left, top, width, height),
                                hyphenated.left(LongestHandedSelection));
    }

private:
    WebBrowser& m_browser;
};

} // namespace

WebPage::WebPage(QWebEngineProfile* profile, NewWindowFactory* newWindows, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_newWindows(newWindows) {}

// Returning nullptr tells the engine to open no window.
QWebEnginePage* WebPage::createWindow(QWebEnginePage::WebWindowType type) {
    return m_newWindows ? m_newWindows->createWindow(type) : nullptr;
}

// Asking for web.profile() creates the profile if this is the first browser, so the scheme must be
// registered before.
WebBrowser::WebBrowser(WebEnvironment& web, NewWindowFactory* newWindows, QWidget* parent)
    : QWebEngineView(parent)
    , m_web(web)
    , m_page(new WebPage(web.profile(), newWindows, this)) {
    setPage(m_page);
    // Failed loads come through here too, with ok false; they count as loaded pages for the heap
    // trim as well.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_web.pageLoaded();
        emit DocumentComplete(url(), ok);
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebBrowser::ProgressChange);
    connect(m_page, &QWebEnginePage::linkHovered, this, &WebBrowser::StatusTextChange);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebBrowser::WindowClosing);
    // QAction::changed fires for any change of the action, not just enabling, so receivers may get
    // the same state several times in a row.
    const auto reportCommand = [this](QWebEnginePage::WebAction action, Command command) {
        QAction* trigger = m_page->action(action);
        connect(trigger, &QAction::changed, this,
                [this, trigger, command] { emit CommandStateChange(command, trigger->isEnabled()); });
    };
    reportCommand(QWebEnginePage::Back, CommandBack);
    reportCommand(QWebEnginePage::Forward, CommandForward);
    new ScaleFollower(*this);

    // The look-up script lives in the application's world; the page's own scripts cannot see it.
    auto* channel = new QWebChannel(m_page);
    // The name must match the script's channel.objects.kzwLookup, and the world in the next line
    // must be the one the script is injected into.
    channel->registerObject(QStringLiteral("kzwLookup"), new LookupChannelObject(*this));
    m_page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
}

// Scales CSS pixels to view pixels and rounds outwards: at zoom 1.25 a left of 10 and a width of
// 30 span 12.5 to 50, which becomes left 12, width 38.
void WebBrowser::requestLookup(const QString& selection, const QRectF& area, const QString& hyphenated) {
    const qreal zoom = m_page->zoomFactor();
    lookUpAt(
        selection,
        QRectF(area.x() * zoom, area.y() * zoom, area.width() * zoom, area.height() * zoom).toAlignedRect(),
        hyphenated);
}

// The area is clipped to the visible view: in a view 400 wide, a selection at 380 with width 50
// keeps a width of 20.
void WebBrowser::lookUpAt(const QString& selection, const QRect& inView, const QString& hyphenated) {
    // At least a pixel: an empty rectangle (a bare point) would lose its place in the intersection.
    const QRect shown =
        (inView.isEmpty() ? QRect(inView.topLeft(), QSize(1, 1)) : inView).intersected(rect());
    m_web.requestLookup(this, selection, QRect(mapToGlobal(shown.topLeft()), shown.size()), hyphenated);
}

void WebBrowser::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const QString selection = request ? request->selectedText().trimmed() : QString();
    // Offered only for what can be a word: not for Chinese, markup, emoji or digits.
    if (!lookupText(selection).isEmpty()) {
        auto* lookUp = new QAction(QStringLiteral("查词"), menu);
        lookUp->setObjectName(QStringLiteral("lookUpSelection"));
        const QPoint at = request->position(); // in the view already
        // Text and point are captured by value because the action fires after this handler has
        // returned.
        connect(lookUp, &QAction::triggered, this,
                [this, selection, at] { lookUpAt(selection, QRect(at, QSize(1, 1))); });
        // The entry goes before the first action, which then has index 1 and gets the separator
        // before it. In an empty menu value() gives nullptr, and both are simply appended.
        menu->insertAction(menu->actions().value(0), lookUp);
        menu->insertSeparator(menu->actions().value(1));
    }
    menu->popup(event->globalPos());
}

void WebBrowser::Navigate(const QString& address) {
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

} // namespace kzw::web

#include "webbrowser.moc"
