#pragma once

#include "web/newwindowfactory.h"

#include <QObject>

#include <memory>

namespace kzw::web {
class WebEnvironment;
}

namespace kzw::web {

class BrowserHost;
class Tfrmweb;

// The one place that makes browser children. A page asks for a new window through one of its two
// factories; the router makes a child in the host's area, shows the tab bar and hands back the
// child's page, which then loads what was asked for.
//  - From the definition page the child loads behind it: the definition page stays active, and the
//    host's drawing is suspended until it is in front again, so the child never flashes up.
//  - From a browser child the new child comes to the front.
class BrowserRouter final : public QObject {
    Q_OBJECT
public:
    BrowserRouter(web::WebEnvironment& web, BrowserHost& host, QObject* parent = nullptr);
    ~BrowserRouter() override;

    web::NewWindowFactory* fromDefinitionPage() const { return m_fromDefinitionPage.get(); }
    web::NewWindowFactory* fromBrowserChild() const { return m_fromBrowserChild.get(); }

    // The two orders of the new-window handlers; each returns the new child.
    Tfrmweb* openBehindDefinitionPage();
    Tfrmweb* openInFront();

signals:
    void childOpened(kzw::web::Tfrmweb* child);

private:
    Tfrmweb* makeChild();

    web::WebEnvironment& m_web;
    BrowserHost& m_host;
    std::unique_ptr<web::NewWindowFactory> m_fromDefinitionPage;
    std::unique_ptr<web::NewWindowFactory> m_fromBrowserChild;
};

} // namespace kzw::web
