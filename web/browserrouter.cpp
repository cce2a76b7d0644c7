#include "web/browserrouter.h"

#include "web/browserhost.h"
#include "web/browsersubwindow.h"
#include "web/tfrmweb.h"
#include "web/webbrowser.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace kzw::web {

namespace {

class FactoryCall final : public web::NewWindowFactory {
public:
    explicit FactoryCall(std::function<Tfrmweb*()> open)
        : m_open(std::move(open)) {}
    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType) override {
        return m_open()->browser()->page();
    }

private:
    std::function<Tfrmweb*()> m_open;
};

// Suspends the drawing of a window until it goes out of scope, on every path.
class DrawingSuspended {
public:
    explicit DrawingSuspended(QWidget* window)
        : m_window(window)
        , m_wasEnabled(window && window->updatesEnabled()) {
        if (m_wasEnabled)
            m_window->setUpdatesEnabled(false);
    }
    ~DrawingSuspended() { resume(); }
    void resume() {
        if (m_wasEnabled && m_window)
            m_window->setUpdatesEnabled(true);
        m_wasEnabled = false;
    }
    DrawingSuspended(const DrawingSuspended&) = delete;
    DrawingSuspended& operator=(const DrawingSuspended&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled;
};

// How long a child made behind the definition page is kept there against the engine's focus.
constexpr int SettleMs = 200;

} // namespace

BrowserRouter::BrowserRouter(web::WebEnvironment& web, BrowserHost& host, QObject* parent)
    : QObject(parent)
    , m_web(web)
    , m_host(host)
    , m_fromDefinitionPage(std::make_unique<FactoryCall>([this] { return openBehindDefinitionPage(); }))
    , m_fromBrowserChild(std::make_unique<FactoryCall>([this] { return openInFront(); })) {}

BrowserRouter::~BrowserRouter() = default;

Tfrmweb* BrowserRouter::makeChild() {
    auto* window = new BrowserSubWindow;
    auto* child = new Tfrmweb(m_web, m_host, m_fromBrowserChild.get(), window);
    window->setWidget(child);
    window->setWindowTitle(child->windowTitle());
    window->setWindowIcon(m_host.frame() ? m_host.frame()->windowIcon() : QIcon());
    m_host.addChildWindow(window);
    return child;
}

Tfrmweb* BrowserRouter::openBehindDefinitionPage() {
    // Resumed on every path: at once when making the child fails, else once it is settled behind.
    auto suspended = std::make_shared<DrawingSuspended>(m_host.frame());
    Tfrmweb* child = makeChild();
    QWidget* window = child->parentWidget();
    window->showMaximized();
    m_host.bringDefinitionPageToFront();
    // Once the engine has taken the page it gives the new window's view the focus, which would bring
    // the child forward: for that moment, send it behind again.
    const auto keepBehind = connect(m_host.childArea(), &QMdiArea::subWindowActivated, this,
                                    [this, window](QMdiSubWindow* active) {
                                        if (active == window)
                                            m_host.bringDefinitionPageToFront();
                                    });
    QTimer::singleShot(SettleMs, this, [this, keepBehind, suspended] {
        disconnect(keepBehind);
        suspended->resume();
    });
    emit childOpened(child);
    return child;
}

Tfrmweb* BrowserRouter::openInFront() {
    Tfrmweb* child = nullptr;
    {
        DrawingSuspended suspended(m_host.frame());
        child = makeChild();
    }
    auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    window->showMaximized();
    m_host.childArea()->setActiveSubWindow(window);
    emit childOpened(child);
    return child;
}

} // namespace kzw::web
