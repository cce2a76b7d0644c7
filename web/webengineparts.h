#pragma once

#include "web/webparts.h"

#include <memory>

namespace kzw::web {
class WebEnvironment;
}

namespace kzw::web {

// The web side made with the web engine: the program's one profile, the definition page with the
// routing of its new windows, and views of the program's own pages. The module kzw_web makes it
// for the program; tests make it directly.
class WebEngineParts final : public web::WebParts {
public:
    // Sets Qt Quick's software renderer and registers the program's scheme first, if that has not
    // been done; the web engine must not have started yet.
    explicit WebEngineParts(const QString& programFolder);
    ~WebEngineParts() override;

    web::WebEnvironment& environment() const { return *m_web; }

    void setLookupHandler(LookupHandler handler) override { m_lookup = std::move(handler); }
    web::DefinitionPage* makeDefinitionPage(const web::DefinitionPageSettings& settings,
                                            speech::Speaker* speaker, BrowserHost& host,
                                            std::function<void(const QUrl&)> openExternally) override;
    web::HtmlView* makeHtmlView(QWidget* parent) override;
    QString unavailableReason() const override { return {}; }

private:
    std::unique_ptr<web::WebEnvironment> m_web;
    LookupHandler m_lookup;
};

} // namespace kzw::web
