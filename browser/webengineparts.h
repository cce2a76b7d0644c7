#pragma once

#include "pages/webparts.h"

#include <memory>

namespace kzw::pages {
class WebEnvironment;
}

namespace kzw::browser {

// The web side made with the web engine: the program's one profile, the definition page with the
// routing of its new windows, and views of the program's own pages. The module kzw_web makes it
// for the program; tests make it directly.
class WebEngineParts final : public pages::WebParts {
public:
    // Sets Qt Quick's software renderer and registers the program's scheme first, if that has not
    // been done; the web engine must not have started yet.
    explicit WebEngineParts(const QString& programFolder);
    ~WebEngineParts() override;

    pages::WebEnvironment& environment() const { return *m_web; }

    void setLookupHandler(LookupHandler handler) override { m_lookup = std::move(handler); }
    pages::DefinitionPage* makeDefinitionPage(const pages::DefinitionPageSettings& settings,
                                              pages::Speaker* speaker, BrowserHost& host,
                                              std::function<void(const QUrl&)> openExternally) override;
    pages::HtmlView* makeHtmlView(QWidget* parent) override;
    QString unavailableReason() const override { return {}; }

private:
    std::unique_ptr<pages::WebEnvironment> m_web;
    LookupHandler m_lookup;
};

} // namespace kzw::browser
