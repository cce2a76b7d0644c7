// The module kzw_fetch: the program's HTTP client, loaded at the first request (ModuleFetcher).
#include "net/curlfetch.h"

extern "C" Q_DECL_EXPORT kzw::net::HttpFetcher* kzw_make_fetcher() {
    return new kzw::net::CurlFetcher;
}
