#include "net/httpfetch.h"

#include "common/modules.h"

namespace kzw::net {

ModuleFetcher::ModuleFetcher(QString moduleDirectory)
    : m_module(std::make_unique<Module>(std::move(moduleDirectory), QStringLiteral("kzw_fetch"))) {}

ModuleFetcher::~ModuleFetcher() = default;

HttpFetcher* ModuleFetcher::fetcher() {
    // Requests come from worker threads, sometimes two at once: the module is loaded by the first.
    std::call_once(m_made, [this] {
        if (const auto make =
                reinterpret_cast<MakeFetcher>(m_module->resolve(makeFetcherSymbol, &m_loadError)))
            m_fetcher.reset(make());
    });
    return m_fetcher.get();
}

namespace {

FetchResult unavailable(const QString& reason) {
    FetchResult result;
    result.failure = FetchFailure::Unavailable;
    result.error = reason;
    return result;
}

} // namespace

FetchResult ModuleFetcher::get(const QString& url, const FetchLimits& limits,
                               const std::atomic<bool>* cancel) {
    HttpFetcher* made = fetcher();
    return made ? made->get(url, limits, cancel) : unavailable(m_loadError);
}

FetchResult ModuleFetcher::send(const HttpRequest& request, const FetchLimits& limits,
                                const std::atomic<bool>* cancel) {
    HttpFetcher* made = fetcher();
    return made ? made->send(request, limits, cancel) : unavailable(m_loadError);
}

} // namespace kzw::net
