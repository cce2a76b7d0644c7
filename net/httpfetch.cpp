/*
 * Forwards each request to a fetcher that comes from a loadable module. Construction only names
 * the module and its factory symbol; get() and send() ask the ModuleObject for the fetcher each
 * time and turn a null answer into an Unavailable result with its failure text.
 */
#include "net/httpfetch.h"

#include "common/modules.h"

namespace kzw::net {

ModuleFetcher::ModuleFetcher(QString moduleDirectory)
    : m_fetcher(std::make_unique<ModuleObject<HttpFetcher>>(std::move(moduleDirectory), QStringLiteral("kzw_fetch"),
                                                            makeFetcherSymbol)) {}

// Defined here because the header only declares ModuleObject, and unique_ptr needs the complete
// type to delete it.
ModuleFetcher::~ModuleFetcher() = default;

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
    HttpFetcher* made = m_fetcher->get();
    return made ? made->get(url, limits, cancel) : unavailable(m_fetcher->failure());
}

FetchResult ModuleFetcher::send(const HttpRequest& request, const FetchLimits& limits,
                                const std::atomic<bool>* cancel) {
    HttpFetcher* made = m_fetcher->get();
    return made ? made->send(request, limits, cancel) : unavailable(m_fetcher->failure());
}

} // namespace kzw::net
