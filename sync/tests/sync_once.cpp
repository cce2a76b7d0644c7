// One sync of a history with a WebDAV folder, killed (SIGKILL) by itself right after its
// `kill-after`th request: the sync's tests run it to cut a sync off at every step.
//
//   kzw_sync_once <history> <folder address> <user> <password> <kill-after>
#include "net/curlfetch.h"
#include "sync/syncrun.h"
#include "vocabulary/progresslog.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

class KillingFetcher final : public kzw::net::HttpFetcher {
public:
    explicit KillingFetcher(int killAfter)
        : m_left(killAfter) {}
    kzw::net::FetchResult get(const QString& url, const kzw::net::FetchLimits& limits,
                              const std::atomic<bool>* cancel) override {
        return send({"GET", url, {}, {}}, limits, cancel);
    }
    kzw::net::FetchResult send(const kzw::net::HttpRequest& request, const kzw::net::FetchLimits& limits,
                               const std::atomic<bool>* cancel) override {
        kzw::net::FetchResult result = m_curl.send(request, limits, cancel);
        if (--m_left == 0)
            std::raise(SIGKILL);
        return result;
    }

private:
    kzw::net::CurlFetcher m_curl;
    int m_left;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fputs("usage: kzw_sync_once <history> <address> <user> <password> <kill-after>\n", stderr);
        return 2;
    }
    KillingFetcher fetcher(args[5].toInt());
    kzw::ProgressLog history(args[1]);
    const kzw::sync::SyncReport report =
        kzw::sync::syncHistory(fetcher, {args[2], args[3], args[4]}, history);
    std::printf("%s\n", qPrintable(report.result.message));
    return report.ok() ? 0 : 1;
}
