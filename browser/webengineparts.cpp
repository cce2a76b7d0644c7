#include "browser/webengineparts.h"

#include "browser/browserrouter.h"
#include "browser/externalwindows.h"
#include "pages/appscheme.h"
#include "pages/definitionpage.h"
#include "pages/webbrowser.h"
#include "pages/webenvironment.h"

#include <QQuickWindow>
#include <QWebEngineSettings>

namespace kzw::browser {

namespace {

// Where the definition page's new windows go; it goes with the page.
class PageRouting final : public QObject {
public:
    PageRouting(pages::WebEnvironment& web, BrowserHost& host, ExternalWindows::Opener openExternally)
        : router(new BrowserRouter(web, host, this))
        , banner(web, std::move(openExternally)) {}

    BrowserRouter* router;
    ExternalWindows banner;
};

} // namespace

WebEngineParts::WebEngineParts(const QString& programFolder) {
    // Views draw through Qt Quick's software renderer: the windows that hold them stay raster
    // windows, which need no OpenGL driver and never have to be made again when a view appears.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    pages::registerAppScheme();
    m_web = std::make_unique<pages::WebEnvironment>(programFolder);
    QObject::connect(m_web.get(), &pages::WebEnvironment::lookupRequested, m_web.get(),
                     [this](QWidget* view, const QString& selection, const QRect& anchor,
                            const QString& hyphenated) {
                         if (m_lookup)
                             m_lookup(view, selection, anchor, hyphenated);
                     });
}

WebEngineParts::~WebEngineParts() = default;

pages::DefinitionPage* WebEngineParts::makeDefinitionPage(const pages::DefinitionPageSettings& settings,
                                                          pages::Speaker* speaker, BrowserHost& host,
                                                          std::function<void(const QUrl&)> openExternally) {
    auto* routing = new PageRouting(*m_web, host, std::move(openExternally));
    auto* page = new pages::Tfrmfirst(*m_web, settings, routing->router->fromDefinitionPage(),
                                      &routing->banner, speaker);
    routing->setParent(page);
    return page;
}

pages::HtmlView* WebEngineParts::makeHtmlView(QWidget* parent) {
    auto* view = new pages::WebBrowser(*m_web, nullptr, parent);
    // The view never takes the focus, not even when a page loads.
    view->setFocusPolicy(Qt::NoFocus);
    view->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    return view;
}

} // namespace kzw::browser
