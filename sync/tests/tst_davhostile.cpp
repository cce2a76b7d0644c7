// The sync folder against servers that misbehave, started on 127.0.0.1: a full disk, a redirect,
// listings that are huge, endless, entity bombs or name files outside the folder, and a server that
// sends one byte a second, and nobody listening. Each gets a clear failure in Chinese, bounded in time
// and in what is read.
#include "net/curlfetch.h"
#include "sync/davfolder.h"
#include "testsupport/rawhttpserver.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace kzw;
using namespace kzw::sync;

namespace {

// What the hostile server answers to every request.
enum class Misbehaviour { Full, Redirect, Huge, Endless, EntityBomb, Climbs, Slow };

QByteArray multistatus(const QByteArray& hrefs) {
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">" + hrefs + "</D:multistatus>";
}

QByteArray reply(int status, const QByteArray& body, const QByteArray& extra = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

void answer(Misbehaviour misbehaviour, const QByteArray& method, const test::RawHttpServer::Write& write) {
    switch (misbehaviour) {
    case Misbehaviour::Full:
        write(reply(method == "PUT" ? 507 : 404, {}));
        return;
    case Misbehaviour::Redirect:
        write(reply(302, {}, "Location: https://elsewhere.example.org/kzw/\r\n"));
        return;
    case Misbehaviour::Huge: {
        QByteArray hrefs;
        while (hrefs.size() < 3 * 1024 * 1024)
            hrefs +=
                "<D:response><D:href>/kzw/" + QByteArray::number(hrefs.size()) + ".log</D:href></D:response>";
        write(reply(207, multistatus(hrefs)));
        return;
    }
    case Misbehaviour::Endless: {
        // Chunked, for ever: the reader has to stop it.
        if (!write("HTTP/1.1 207 X\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        while (write(chunk)) {
        }
        return;
    }
    case Misbehaviour::EntityBomb: {
        QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a0 \"lol\">";
        for (int i = 1; i < 10; ++i)
            bomb += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                    QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        bomb += "]><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/kzw/&a9;</D:href></D:response>"
                "</D:multistatus>";
        write(reply(207, bomb));
        return;
    }
    case Misbehaviour::Climbs:
        write(reply(
            207, multistatus("<D:response><D:href>/kzw/../../home/learner/.bashrc</D:href></D:response>")));
        return;
    case Misbehaviour::Slow: {
        const QByteArray body = multistatus({});
        QByteArray all = reply(207, body);
        for (const char byte : std::as_const(all)) {
            if (!write(QByteArray(1, byte)))
                return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return;
    }
    }
}

// Two English words in a row: a library's sentence inside the learner's message.
const QRegularExpression& englishPhrase() {
    static const QRegularExpression phrase(QStringLiteral("[A-Za-z]{2,}[ ,.'][A-Za-z]{2,}"));
    return phrase;
}

} // namespace

Q_DECLARE_METATYPE(Misbehaviour)

class TestDavHostile : public QObject {
    Q_OBJECT
private slots:
    // A connection that cannot be made is said in Chinese; libcurl's words only as the details.
    void nobodyListening() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        net::CurlFetcher fetcher;
        DavFolder folder(fetcher, {QStringLiteral("http://127.0.0.1:%1/kzw/").arg(port), "learner", "secret"});
        DavResult result;
        folder.list(QString(), result);
        QCOMPARE(result.failure, DavFailure::Unreachable);
        QCOMPARE(result.message, davMessage(DavFailure::Unreachable, 0));
        QVERIFY2(!englishPhrase().match(result.message).hasMatch(), qPrintable(result.message));
        QVERIFY2(result.details.contains("connect", Qt::CaseInsensitive), qPrintable(result.details));
    }

    void misbehaviour_data() {
        QTest::addColumn<Misbehaviour>("misbehaviour");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message"); // a part of the learner's message that names the cause
        QTest::newRow("full disk (507)") << Misbehaviour::Full << int(DavFailure::Full) << "空间已满";
        QTest::newRow("redirect") << Misbehaviour::Redirect << int(DavFailure::Redirect) << "其他地址";
        QTest::newRow("huge listing") << Misbehaviour::Huge << int(DavFailure::Broken) << "过大";
        QTest::newRow("endless listing") << Misbehaviour::Endless << int(DavFailure::Broken) << "过大";
        QTest::newRow("entity bomb") << Misbehaviour::EntityBomb << int(DavFailure::Broken) << "文档类型定义";
        QTest::newRow("names outside the folder")
            << Misbehaviour::Climbs << int(DavFailure::Broken) << "无效的条目";
        // The reply's head never completes: the connection counts as never made.
        QTest::newRow("one byte a second")
            << Misbehaviour::Slow << int(DavFailure::Unreachable) << "无法连接";
    }
    void misbehaviour() {
        QFETCH(Misbehaviour, misbehaviour);
        QFETCH(int, failure);
        QFETCH(QString, message);
        test::RawHttpServer server(
            [misbehaviour](const QByteArray& method, const QByteArray&,
                           const test::RawHttpServer::Write& write) { answer(misbehaviour, method, write); });
        net::CurlFetcher fetcher;
        DavFolder folder(fetcher, {server.url("/kzw/"), "learner", "secret"});
        QElapsedTimer clock;
        clock.start();
        DavResult result;
        const Listing listing = folder.list(QString(), result);
        if (misbehaviour == Misbehaviour::Full) {
            QVERIFY(result.ok());
            result = folder.putNew(QStringLiteral("1.log"), "segment");
        }
        QCOMPARE(int(result.failure), failure);
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        QVERIFY2(!englishPhrase().match(result.message).hasMatch(), qPrintable(result.message));
        if (misbehaviour == Misbehaviour::Slow) // libcurl's own words are kept for 详细信息
            QVERIFY2(!result.details.isEmpty(), qPrintable(result.message));
        QVERIFY(listing.entries.empty());
        // Bounded: a slow server is given up after its stall (10 s under 512 bytes a second), the rest
        // at once.
        QVERIFY2(clock.elapsed() < (misbehaviour == Misbehaviour::Slow ? 20000 : 5000),
                 qPrintable(QString::number(clock.elapsed())));
        if (misbehaviour == Misbehaviour::Slow)
            QVERIFY(clock.elapsed() >= 9000); // it was the stall that ended it
    }
};

QTEST_GUILESS_MAIN(TestDavHostile)
#include "tst_davhostile.moc"
