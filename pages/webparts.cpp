#include "pages/webparts.h"

#include "common/backgroundtask.h"
#include "common/modules.h"
#include "common/startuptrace.h"
#include "net/announcement.h"
#include "vocabulary/productsettings.h"

#include <QOpenGLContext>
#include <QWidget>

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
        : m_module(moduleDirectory, QStringLiteral("kzw_web"))
        , m_programFolder(std::move(programFolder)) {}

    void preload() override {
        if (m_preload.hasPending() || m_parts || !m_failure.isEmpty())
            return;
        provideShareContext();
        m_preload.start([this](const std::atomic<bool>&) { return resolveFactory(); });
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
    // The module's factory, or why there is none.
    struct Factory {
        MakeWebParts make = nullptr;
        QString failure;
    };
    Factory resolveFactory() {
        Factory factory;
        factory.make = reinterpret_cast<MakeWebParts>(m_module.resolve(makeWebPartsSymbol, &factory.failure));
        return factory;
    }

    WebParts* loaded() {
        if (m_parts || !m_failure.isEmpty())
            return m_parts.get();
        provideShareContext();
        // A preload under way is waited for: the libraries must be whole before the first web object.
        const Factory factory = m_preload.hasPending() ? m_preload.take() : resolveFactory();
        if (!factory.make) {
            m_failure = factory.failure;
            return nullptr;
        }
        startupMark("web module loaded");
        m_parts.reset(factory.make(m_programFolder));
        m_parts->setLookupHandler(m_lookup);
        return m_parts.get();
    }

    Module m_module;
    QString m_programFolder;
    BackgroundTask<Factory> m_preload; // goes before the module it loads
    std::unique_ptr<WebParts> m_parts;
    QString m_failure;
    LookupHandler m_lookup;
};

} // namespace

std::unique_ptr<WebParts> moduleWebParts(const QString& moduleDirectory, const QString& programFolder) {
    return std::make_unique<ModuleWebParts>(moduleDirectory, programFolder);
}

void followAnnouncement(DefinitionPage& page, const net::AnnouncementFetch& announcement) {
    const auto apply = [&page](const net::BannerFields& banner) {
        page.applyBanner(banner.visible, banner.height, banner.url);
    };
    apply(announcement.fields());
    QObject::connect(&announcement, &net::AnnouncementFetch::arrived, page.widget(),
                     [apply](const net::AnnouncementResult& result) { apply(result.fields); });
}

} // namespace kzw::pages
