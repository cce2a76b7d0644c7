#include "web/webengineparts.h"

#include "web/appscheme.h"
#include "web/browserrouter.h"
#include "web/definitionpage.h"
#include "web/externalwindows.h"
#include "web/webbrowser.h"
#include "web/webenvironment.h"

#include <QQuickWindow>
#include <QWebEngineSettings>

namespace kzw::web {

namespace {

// Where the definition page's new windows go; it goes with the page.
class PageRouting final : public QObject {
public:
    PageRouting(web::WebEnvironment& web, BrowserHost& host, ExternalWindows::Opener openExternally)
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
    web::registerAppScheme();
    m_web = std::make_unique<web::WebEnvironment>(programFolder);
    QObject::connect(
        m_web.get(), &web::WebEnvironment::lookupRequested, m_web.get(),
        [this](QWidget* view, const QString& selection, const QRect& anchor, const QString& hyphenated) {
            if (m_lookup)
                m_lookup(view, selection, anchor, hyphenated);
        });
}

WebEngineParts::~WebEngineParts() = default;

web::DefinitionPage* WebEngineParts::makeDefinitionPage(const web::DefinitionPageSettings& settings,
                                                        speech::Speaker* speaker, BrowserHost& host,
                                                        std::function<void(const QUrl&)> openExternally) {
    auto* routing = new PageRouting(*m_web, host, std::move(openExternally));
    auto* page = new web::Tfrmfirst(*m_web, settings, routing->router->fromDefinitionPage(), &routing->banner,
                                    speaker);
    routing->setParent(page);
    return page;
}

web::HtmlView* WebEngineParts::makeHtmlView(QWidget* parent) {
    auto* view = new web::WebBrowser(*m_web, nullptr, parent);
    // The view never takes the focus, not even when a page loads.
    view->setFocusPolicy(Qt::NoFocus);
    view->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    return view;
}

} // namespace kzw::web
