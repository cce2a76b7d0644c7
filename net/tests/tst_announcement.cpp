// The start-up announcement: splitting, the integer rules, what a reply makes of the banner fields,
// and the HTTP fetch against local servers that answer well, badly or not at all.
#include "net/announcement.h"
#include "common/modules.h"
#include "net/curlfetch.h"
#include "net/httpfetch.h"
#include "testsupport/httpserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <chrono>
#include <thread>

using namespace kzw::net;

// The data tables below carry these types in QVariant columns, which needs them declared as
// metatypes before the first addColumn() or QFETCH that names them.
Q_DECLARE_METATYPE(BannerFields)
Q_DECLARE_METATYPE(std::optional<qint32>)

namespace {

using Server = kzw::test::TestHttpServer;

// Short limits keep the failing requests quick. The 64 KiB body limit and the 16 bytes a second
// floor stay at their defaults, and the fetch tests below rely on both.
FetchLimits quickLimits() {
    FetchLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1500;
    limits.lowSpeedSeconds = 1;
    return limits;
}

} // namespace

// Each slot ending in _data fills a table for the slot of the same name, which Qt Test then runs
// once per row; the other slots run once.
class TestAnnouncement : public QObject {
    Q_OBJECT
private slots:
    void splitString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("a,,b") << "a,,b" << QStringList{"a", "", "b"};
        // n delimiters always give n + 1 pieces, so a text with none still gives one, even when it
        // is empty.
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("a,") << "a," << QStringList{"a", ""};
        QTest::newRow(",a") << ",a" << QStringList{"", "a"};
        QTest::newRow("blanks kept") << " 1 , 2 " << QStringList{" 1 ", " 2 "};
    }
    void splitString() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitString(text, u','), pieces);
    }

    void strToInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint32>>("value");
        // An empty optional: the expected value wherever the text must be rejected, which keeps a
        // failure distinct from a valid 0.
        const std::optional<qint32> fails;
        QTest::newRow("decimal") << "60" << std::optional<qint32>(60);
        QTest::newRow("leading blanks") << "  60" << std::optional<qint32>(60);
        QTest::newRow("trailing blank") << "60 " << fails;
        QTest::newRow("sign") << "-5" << std::optional<qint32>(-5);
        QTest::newRow("plus") << "+5" << std::optional<qint32>(5);
        QTest::newRow("dollar hex") << "$1F" << std::optional<qint32>(31);
        QTest::newRow("0x hex") << "0x10" << std::optional<qint32>(16);
        QTest::newRow("x hex") << "X10" << std::optional<qint32>(16);
        // Hexadecimal covers the whole unsigned 32-bit range, so eight F digits wrap to -1, while
        // the ninth digit in the next row no longer fits.
        QTest::newRow("hex pattern of -1") << "$FFFFFFFF" << std::optional<qint32>(-1);
        QTest::newRow("hex over 32 bits") << "$100000000" << fails;
        QTest::newRow("largest") << "2147483647" << std::optional<qint32>(2147483647);
        // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
        // would have a wider type.
        QTest::newRow("smallest") << "-2147483648" << std::optional<qint32>(-2147483647 - 1);
        QTest::newRow("over") << "2147483648" << fails;
        QTest::newRow("letters") << "6o" << fails;
        QTest::newRow("empty") << "" << fails;
        QTest::newRow("sign only") << "-" << fails;
        QTest::newRow("dollar only") << "$" << fails;
        QTest::newRow("decimal point") << "6.0" << fails;
        // Blanks are forgiven in front only. A height followed by a line break inside the record
        // therefore counts as malformed.
        QTest::newRow("line break after") << "60\r\n" << fails;
    }
    void strToInt() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint32>, value);
        QCOMPARE(StrToInt(text), value);
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<BannerFields>("fields");
        QTest::addColumn<bool>("malformed");
        // The default fields: hidden, height 0, no address. Rows expecting them say that the reply
        // changed nothing, which is not a malformed record.
        const BannerFields hidden;
        QTest::newRow("shown") << QByteArray("<p><kzw>1,60,http://a/b.htm</kzw></p>")
                               << BannerFields{true, 60, "http://a/b.htm"} << false;
        QTest::newRow("piece 0 is 0") << QByteArray("<kzw>0,60,http://a/</kzw>") << hidden << false;
        QTest::newRow("blank before 1") << QByteArray("<kzw> 1,60,http://a/</kzw>") << hidden << false;
        QTest::newRow("tags in capitals") << QByteArray("<KZW>1,60,http://a/</KZW>") << hidden << false;
        QTest::newRow("two records: the first")
            << QByteArray("<kzw>1,10,x</kzw><kzw>1,20,y</kzw>") << BannerFields{true, 10, "x"} << false;
        // Line ends are normalised before the record is looked for, so the bare LF reaches the
        // address as CR LF and is not trimmed off.
        QTest::newRow("split over lines")
            << QByteArray("<kzw>1,60,http://a/\n</kzw>") << BannerFields{true, 60, "http://a/\r\n"} << false;
        QTest::newRow("lone CR becomes CR LF")
            << QByteArray("<kzw>1,60,u\r</kzw>") << BannerFields{true, 60, "u\r\n"} << false;
        // The length is given because the constructor would otherwise stop at the NUL: 2 bytes
        // before the record, 5 for the opening tag, 6 for the pieces and 6 for the closing tag
        // make 19. Only "x" is left to search.
        QTest::newRow("NUL before the record") << QByteArray("x\0<kzw>1,60,u</kzw>", 19) << hidden << false;
        QTest::newRow("address with a comma") << QByteArray("<kzw>1,60,http://a/?x=1,2</kzw>")
                                              << BannerFields{true, 60, "http://a/?x=1"} << false;
        QTest::newRow("height 0") << QByteArray("<kzw>1,0,u</kzw>") << BannerFields{true, 0, "u"} << false;
        QTest::newRow("no closing tag") << QByteArray("<kzw>1,60,u") << hidden << false;
        QTest::newRow("empty body") << QByteArray() << hidden << false;
        // The pieces are applied in order, and what was set before the failure stays: here the
        // banner is already visible, and in the next row the height 60 is kept as well.
        QTest::newRow("no height") << QByteArray("<kzw>1</kzw>") << BannerFields{true, 0, ""} << true;
        QTest::newRow("no address") << QByteArray("<kzw>1,60</kzw>") << BannerFields{true, 60, ""} << true;
        QTest::newRow("height not a number")
            << QByteArray("<kzw>1,sixty,u</kzw>") << BannerFields{true, 0, ""} << true;
        // The bytes D6 D0 are one character in GBK, so this row fails if the body is decoded as
        // Latin-1 or UTF-8.
        QTest::newRow("GBK address kept") << QByteArray("<kzw>1,60,http://a/\xd6\xd0</kzw>")
                                          << BannerFields{true, 60, "http://a/中"} << false;
    }
    void replies() {
        QFETCH(QByteArray, body);
        QFETCH(BannerFields, fields);
        QFETCH(bool, malformed);
        // Starting from default fields makes "left as they were" and "hidden" the same result. The
        // fields are compared one by one so that a failure shows which one differs.
        const AnnouncementResult result = applyAnnouncement(body, BannerFields{});
        QCOMPARE(result.fields.visible, fields.visible);
        QCOMPARE(result.fields.height, fields.height);
        QCOMPARE(result.fields.url, fields.url);
        QCOMPARE(result.malformed, malformed);
    }

    // Requests that fail in any way report a failure, and soon.
    void fetch_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a record") << "/ok" << true;
        QTest::newRow("HTTP 500") << "/error" << false;
        QTest::newRow("a redirect is not followed") << "/moved" << false;
        QTest::newRow("a byte a second") << "/trickle" << false;
        QTest::newRow("an endless chunked body") << "/endless" << false;
        QTest::newRow("a body over 64 KiB") << "/large" << false;
    }
    void fetch() {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        Server server([](httplib::Server& s) {
            s.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("<kzw>1,60,u</kzw>", "text/html");
            });
            // The body is the same good record as for /ok, so only the status can make this
            // request fail.
            s.Get("/error", [](const httplib::Request&, httplib::Response& r) {
                r.status = 500;
                r.set_content("<kzw>1,60,u</kzw>", "text/html");
            });
            // The target would succeed, so a client that followed the redirect would return ok and
            // fail the row.
            s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
            // One byte every 700 ms is far below the 16 bytes a second floor. Taken to its end the
            // body would need about 7 seconds, past the 4 second bound checked below; the stop at
            // 10 bytes keeps the handler from running on.
            s.Get("/trickle", [](const httplib::Request&, httplib::Response& r) {
                r.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 10)
                        return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                    return sink.write("x", 1);
                });
            });
            // A chunked reply announces no length, so the client has to count what arrives. The
            // provider never finishes by itself: it goes on until a write fails because the client
            // has left.
            s.Get("/endless", [](const httplib::Request&, httplib::Response& r) {
                r.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink& sink) {
                    const std::string block(1024, 'x');
                    return sink.write(block.data(), block.size());
                });
            });
            s.Get("/large", [](const httplib::Request&, httplib::Response& r) {
                // 65537 bytes, one more than maxBodyBytes allows, which pins the limit to the
                // exact byte.
                r.set_content(std::string(64 * 1024 + 1, 'x'), "text/html");
            });
        });
        CurlFetcher fetcher;
        QElapsedTimer timer;
        timer.start();
        const FetchResult result = fetcher.get(server.url(path), quickLimits());
        QCOMPARE(result.ok, ok);
        QVERIFY2(ok || !result.error.isEmpty(), "a failure says why");
        // The total time-out is 1500 ms; the wider bound leaves room for a slow machine and still
        // catches a limit that is not applied.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        if (ok)
            QCOMPARE(result.body, QByteArray("<kzw>1,60,u</kzw>"));
    }

    void fetchFromNowhere_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty address") << "";
        // libcurl can read file addresses itself, so the refusal has to come from the fetcher; the
        // empty body checked below shows that nothing was read.
        QTest::newRow("not http") << "file:///etc/passwd";
        // Relies on no service listening on port 1 of the machine that runs the tests.
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/";
    }
    void fetchFromNowhere() {
        QFETCH(QString, address);
        const FetchResult result = CurlFetcher().get(address, quickLimits());
        QVERIFY(!result.ok);
        QVERIFY(result.body.isEmpty());
    }

    // A server that takes the connection and never answers: the fetch ends silently at its time-out,
    // and destroying the fetch while it waits stops it at once.
    void silentServer() {
        QTcpServer silent; // listens, never accepts: the kernel queues the connection
        // With no port given the system picks a free one, which serverPort() then reports.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());

        QElapsedTimer timer;
        timer.start();
        // The connection itself succeeds, so the connect time-out does not help here; the low
        // speed or total limit has to end the wait.
        QVERIFY(!CurlFetcher().get(address, quickLimits()).ok);
        QVERIFY(timer.elapsed() < 4000);

        auto fetch = std::make_unique<AnnouncementFetch>(std::make_shared<CurlFetcher>());
        QSignalSpy arrived(fetch.get(), &AnnouncementFetch::arrived);
        fetch->start(address);
        // Gives the background fetch time to connect and wait for the reply, so that the object is
        // destroyed in the middle of a request. isRunning() confirms it before the clock restarts.
        QTest::qWait(300);
        QVERIFY(fetch->isRunning());
        timer.restart();
        // The destructor has to stop the request and not sit out its time-outs. The spy outlives
        // the object, so it can still be asked whether anything was reported.
        fetch.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(arrived.count(), 0);
    }

    void fetchReportsOnTheStartingThread() {
        Server server([](httplib::Server& s) {
            s.Get("/ad", [](const httplib::Request&, httplib::Response& r) {
                r.set_content("<kzw>1,45,http://b/</kzw>", "text/html");
            });
        });
        // The program's own fetcher: libcurl from the module, loaded by this first request.
        AnnouncementFetch fetch(std::make_shared<ModuleFetcher>(kzw::moduleDirectory()));
        QSignalSpy arrived(&fetch, &AnnouncementFetch::arrived);
        fetch.start(server.url(QStringLiteral("/ad")));
        // The wait keeps the event loop running, which lets the result of the background work
        // reach this thread.
        QTRY_COMPARE(arrived.count(), 1);
        // The spy stores signal arguments as QVariant; this is the first argument of the first
        // emission.
        const auto result = arrived.first().first().value<AnnouncementResult>();
        QCOMPARE(result.fields.height, 45);
        QCOMPARE(result.fields.url, QStringLiteral("http://b/"));
        QCOMPARE(fetch.fields(), result.fields);
    }

    // Without its HTTP module the program cannot fetch: every request fails at once and says why,
    // and nothing is tried against the server.
    void fetcherWithoutItsModule() {
        bool asked = false;
        Server server([&asked](httplib::Server& s) {
            s.Get("/ad", [&asked](const httplib::Request&, httplib::Response& r) {
                asked = true;
                r.set_content("<kzw>1,45,u</kzw>", "text/html");
            });
        });
        // A directory without the module, so loading fails. The server is running and reachable,
        // which leaves the missing module as the only cause of the failure.
        QTemporaryDir empty;
        ModuleFetcher fetcher(empty.path());
        // The second round shows that a failed load is reported again with its reason, and not
        // just for the request that tried it first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FetchResult result = fetcher.get(server.url(QStringLiteral("/ad")), quickLimits());
            QVERIFY(!result.ok);
            QCOMPARE(result.failure, FetchFailure::Unavailable);
            QVERIFY2(result.error.contains(QLatin1String("kzw_fetch")), qPrintable(result.error));
        }
        QVERIFY(!asked);
    }
};

// Starts a QCoreApplication without any GUI, enough for the event loop that the waits above depend
// on.
QTEST_GUILESS_MAIN(TestAnnouncement)
#include "tst_announcement.moc"
