#include "pages/webparts.h"

#include "common/modules.h"
#include "common/startuptrace.h"
#include "vocabulary/productsettings.h"

#include <QOpenGLContext>

#include <thread>

// Qt Gui's own setter of the application's shared OpenGL context, exported without a public
// declaration (Qt's application object calls it for Qt::AA_ShareOpenGLContexts).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kzw::pages {

DefinitionPageSettings DefinitionPageSettings::from(const ProductSettings& product,
                                                    const QString& programFolder, const QString& lookupRoot,
                                                    bool online) {
    DefinitionPageSettings settings;
    settings.softName = product.softName;
    settings.softShortName = product.softShortName;
    settings.softVersion = product.softVersion;
    settings.firstPageUrl = product.firstPageUrl;
    settings.pageTemplate = product.pageTemplate;
    settings.programFolder = programFolder;
    settings.lookupRoot = lookupRoot;
    settings.online = online;
    return settings;
}

namespace {

// The web engine asks for the application's shared OpenGL context as its library loads and as it
// starts, and fails without one, even where it draws without OpenGL, as here. A real context would
// load the OpenGL driver, which is what the program avoids: the one handed over is never created
// and only carries the default format. It stays to the end of the process, as Qt's own would.
void provideShareContext() {
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext);
}

// The web side in the module kzw_web, made at its first use.
class ModuleWebParts final : public WebParts {
public:
    ModuleWebParts(const QString& moduleDirectory, QString programFolder)
        : m_module(std::make_shared<Module>(moduleDirectory, QStringLiteral("kzw_web")))
        , m_programFolder(std::move(programFolder)) {}

    ~ModuleWebParts() override {
        if (m_preload.joinable())
            m_preload.join();
    }

    void preload() override {
        if (m_preload.joinable() || m_parts || !m_failure.isEmpty())
            return;
        provideShareContext();
        m_preload = std::thread([module = m_module] {
            QString ignored; // the first real use reports it
            module->resolve(makeWebPartsSymbol, &ignored);
        });
    }

    void setLookupHandler(LookupHandler handler) override {
        m_lookup = std::move(handler);
        if (m_parts)
            m_parts->setLookupHandler(m_lookup);
    }

    DefinitionPage* makeDefinitionPage(const DefinitionPageSettings& settings, Speaker* speaker,
                                       browser::BrowserHost& host,
                                       std::function<void(const QUrl&)> openExternally) override {
        WebParts* parts = loaded();
        return parts ? parts->makeDefinitionPage(settings, speaker, host, std::move(openExternally))
                     : nullptr;
    }

    HtmlView* makeHtmlView(QWidget* parent) override {
        WebParts* parts = loaded();
        return parts ? parts->makeHtmlView(parent) : nullptr;
    }

    QString unavailableReason() const override { return m_failure; }

private:
    WebParts* loaded() {
        if (m_parts || !m_failure.isEmpty())
            return m_parts.get();
        // The module's libraries must be whole before the first web object is made.
        if (m_preload.joinable())
            m_preload.join();
        provideShareContext();
        const auto make = reinterpret_cast<MakeWebParts>(m_module->resolve(makeWebPartsSymbol, &m_failure));
        if (!make)
            return nullptr;
        startupMark("web module loaded");
        m_parts.reset(make(m_programFolder));
        m_parts->setLookupHandler(m_lookup);
        return m_parts.get();
    }

    std::shared_ptr<Module> m_module;
    QString m_programFolder;
    std::thread m_preload;
    std::unique_ptr<WebParts> m_parts;
    QString m_failure;
    LookupHandler m_lookup;
};

} // namespace

std::unique_ptr<WebParts> moduleWebParts(const QString& moduleDirectory, const QString& programFolder) {
    return std::make_unique<ModuleWebParts>(moduleDirectory, programFolder);
}

} // namespace kzw::pages
