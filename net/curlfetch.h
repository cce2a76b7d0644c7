#pragma once

#include "net/httpfetch.h"

namespace kzw::net {

// HttpFetcher over libcurl; the program reaches it through ModuleFetcher.
class CurlFetcher final : public HttpFetcher {
public:
    CurlFetcher();
    FetchResult get(const QString& url, const FetchLimits& limits,
                    const std::atomic<bool>* cancel = nullptr) override;
    FetchResult send(const HttpRequest& request, const FetchLimits& limits,
                     const std::atomic<bool>* cancel = nullptr) override;
};

// Whether credentials go with a request's first try (Basic): over https, or to this computer.
bool sendsCredentialsAtOnce(const QString& url);

} // namespace kzw::net
