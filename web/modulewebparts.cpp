/*
 * Stands in for the web side until its module is needed, then forwards to the parts that module
 * makes. Both make calls go through loaded(), which fetches the factory, builds the parts once and
 * returns the same object afterwards. preload() fetches only the factory, on a background task, to
 * shorten that first call. A recorded failure ends further attempts, and the make calls then
 * return null.
 */
#include "web/modulewebparts.h"

#include "common/backgroundtask.h"
#include "common/modules.h"
#include "common/startuptrace.h"
#include "web/sharecontext.h"
#include "web/webparts.h"

#include <type_traits>

namespace kzw::web {

namespace {

// The web side in the module kzw_web, made at its first use.
class ModuleWebParts final : public WebParts {
public:
    ModuleWebParts(const QString& moduleDirectory, QString programFolder)
        : m_factory(moduleDirectory, QStringLiteral("kzw_web"), makeWebPartsSymbol)
        , m_programFolder(std::move(programFolder)) {}

    void preload() override {
        if (m_preload.hasPending() || m_parts || !m_failure.isEmpty())
            return;
        // Called outside the task, so it runs on the caller's thread and before the module starts
        // to load.
        provideShareContext();
        m_preload.start([this](const std::atomic<bool>&) { return m_factory.get() != nullptr; });
    }

    void setLookupHandler(LookupHandler handler) override {
        // Kept as well as passed on: a handler set before the module is loaded reaches the parts
        // in loaded().
        m_lookup = std::move(handler);
        if (m_parts)
            m_parts->setLookupHandler(m_lookup);
    }

    DefinitionPage* makeDefinitionPage(const DefinitionPageSettings& settings, speech::Speaker* speaker,
                                       BrowserHost& host,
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
        // After a failure m_parts is still null, so callers get null without another attempt.
        if (m_parts || !m_failure.isEmpty())
            return m_parts.get();
        provideShareContext();
        // A preload under way is waited for: the libraries must be whole before the first web object.
        const auto make = m_factory.get();
        if (!make) {
            m_failure = m_factory.failure();
            return nullptr;
        }
        startupMark("web module loaded");
        m_parts.reset(make(m_programFolder));
        m_parts->setLookupHandler(m_lookup);
        return m_parts.get();
    }

    ModuleFactory<std::remove_pointer_t<MakeWebParts>> m_factory;
    QString m_programFolder;
    BackgroundTask<bool> m_preload; // goes before the module it loads
    // Members are destroyed in reverse order, so the parts go before the factory that made them.
    std::unique_ptr<WebParts> m_parts;
    QString m_failure;
    LookupHandler m_lookup;
};

} // namespace

std::unique_ptr<WebParts> moduleWebParts(const QString& moduleDirectory, const QString& programFolder) {
    return std::make_unique<ModuleWebParts>(moduleDirectory, programFolder);
}

} // namespace kzw::web
