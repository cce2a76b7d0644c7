// Credentials over libcurl: where they cannot be read on the way they go with the first request, so
// a server that counts requests (and its 401s) sees each request once; a server that wants another
// scheme still gets it.
#include "net/curlfetch.h"
#include "testsupport/httpserver.h"

#include <QtTest>

#include <httplib.h>

#include <atomic>

using namespace kzw::net;

namespace {

enum class Scheme { Basic, Digest };

// A server that wants `scheme` and counts what it refused.
class CountingServer {
public:
    explicit CountingServer(Scheme scheme)
        : m_server([this, scheme](httplib::Server& server) {
            const auto answer = [this, scheme](const httplib::Request& request, httplib::Response& response) {
                ++requests;
                const std::string authorization = request.get_header_value("Authorization");
                // Basic: learner and secret; Digest: any answer to the challenge.
                const bool accepted = scheme == Scheme::Basic ? authorization == "Basic bGVhcm5lcjpzZWNyZXQ="
                                                              : authorization.rfind("Digest ", 0) == 0;
                if (!accepted) {
                    ++refusals;
                    response.status = 401;
                    response.set_header("WWW-Authenticate", scheme == Scheme::Basic
                                                                ? "Basic realm=\"kzw\""
                                                                : "Digest realm=\"kzw\", nonce=\"abc\", qop=\"auth\"");
                    return;
                }
                response.status = 207;
                response.set_content("<multistatus/>", "application/xml");
            };
            server.Get("/dav/", answer);
            server.Put("/dav/", answer);
        }) {}
    QString url() const { return m_server.url(QStringLiteral("/dav/")); }

    std::atomic<int> requests = 0;
    std::atomic<int> refusals = 0;

private:
    kzw::test::TestHttpServer m_server;
};

} // namespace

class TestCurlCredentials : public QObject {
    Q_OBJECT
private slots:
    void whereCredentialsGoAtOnce_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("https") << "https://dav.example.org/dav/" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/dav/" << true;
        QTest::newRow("http to localhost") << "http://localhost/dav/" << true;
        QTest::newRow("http to ::1") << "http://[::1]:80/dav/" << true;
        QTest::newRow("http elsewhere") << "http://dav.example.org/dav/" << false;
        QTest::newRow("http to a name starting 127") << "http://127.example.org/dav/" << false;
    }
    void whereCredentialsGoAtOnce() {
        QFETCH(QString, url);
        QFETCH(bool, atOnce);
        QCOMPARE(sendsCredentialsAtOnce(url), atOnce);
    }

    // Each request reaches the server once with its credentials; a Digest server refuses the Basic
    // try, and curl's own bare request that fetches the challenge, and then logs in.
    void firstRequestCarriesCredentials_data() {
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("refusalsEach");
        QTest::newRow("Basic, GET") << Scheme::Basic << QByteArray("GET") << 0;
        QTest::newRow("Basic, PUT") << Scheme::Basic << QByteArray("PUT") << 0;
        QTest::newRow("Digest, PUT") << Scheme::Digest << QByteArray("PUT") << 2;
    }
    void firstRequestCarriesCredentials() {
        QFETCH(Scheme, scheme);
        QFETCH(QByteArray, method);
        QFETCH(int, refusalsEach);
        CountingServer server(scheme);
        CurlFetcher fetcher;
        FetchLimits limits;
        limits.user = QStringLiteral("learner");
        limits.password = QStringLiteral("secret");
        HttpRequest request;
        request.method = method;
        request.url = server.url();
        if (method == "PUT")
            request.body = "kzw-segment 1";
        constexpr int Requests = 5;
        for (int i = 0; i < Requests; ++i) {
            const FetchResult result = fetcher.send(request, limits);
            QVERIFY2(result.ok, qPrintable(result.error));
        }
        QCOMPARE(server.refusals.load(), refusalsEach * Requests);
        QCOMPARE(server.requests.load(), Requests * (1 + refusalsEach));
    }

    // A wrong password is refused once: a server that offers Basic is not asked again.
    void wrongPasswordIsOneRefusal() {
        CountingServer server(Scheme::Basic);
        CurlFetcher fetcher;
        FetchLimits limits;
        limits.user = QStringLiteral("learner");
        limits.password = QStringLiteral("wrong");
        HttpRequest request;
        request.url = server.url();
        const FetchResult result = fetcher.send(request, limits);
        QCOMPARE(result.failure, FetchFailure::Status);
        QCOMPARE(result.status, 401L);
        QCOMPARE(server.requests.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCurlCredentials)
#include "tst_curlcredentials.moc"
