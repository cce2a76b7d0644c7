#include "net/httpfetch.h"

#include "common/modules.h"

namespace kzw::net {

ModuleFetcher::ModuleFetcher(QString moduleDirectory)
    : m_moduleDirectory(std::move(moduleDirectory)) {}

ModuleFetcher::~ModuleFetcher() = default;

FetchResult ModuleFetcher::get(const QString& url, const FetchLimits& limits,
                               const std::atomic<bool>* cancel) {
    // Requests come from worker threads, sometimes two at once: the module is loaded by the first.
    std::call_once(m_loaded, [this] {
        const auto make = reinterpret_cast<MakeFetcher>(resolveModuleSymbol(
            m_moduleDirectory, QStringLiteral("kzw_fetch"), makeFetcherSymbol, &m_loadError));
        if (make)
            m_fetcher.reset(make());
    });
    if (m_fetcher)
        return m_fetcher->get(url, limits, cancel);
    FetchResult result;
    result.failure = FetchFailure::Unavailable;
    result.error = m_loadError;
    return result;
}

} // namespace kzw::net
