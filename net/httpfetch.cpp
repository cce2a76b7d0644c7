#include "net/httpfetch.h"

#include "common/modules.h"

namespace kzw::net {

ModuleFetcher::ModuleFetcher(QString moduleDirectory)
    : m_module(std::make_unique<Module>(std::move(moduleDirectory), QStringLiteral("kzw_fetch"))) {}

ModuleFetcher::~ModuleFetcher() = default;

FetchResult ModuleFetcher::get(const QString& url, const FetchLimits& limits,
                               const std::atomic<bool>* cancel) {
    // Requests come from worker threads, sometimes two at once: the module is loaded by the first.
    std::call_once(m_made, [this] {
        if (const auto make =
                reinterpret_cast<MakeFetcher>(m_module->resolve(makeFetcherSymbol, &m_loadError)))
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
