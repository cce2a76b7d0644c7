// The start-up announcement in the main window: the banner strip from what the server says, whether
// the reply comes before or after the definition page, and a start that never waits on the server.
#include "app/services.h"
#include "common/modules.h"
#include "net/announcement.h"
#include "net/httpfetch.h"
#include "shell/mainwindow.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "web/definitionpage.h"
#include "web/webbrowser.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

// Each test prepares the store directory and the announcement source first and only then calls
// start(), which builds the window from them. Two tests answer through the fixture's fake fetcher;
// the silent-server test swaps in the real one to go through a socket.
class TestBanner : public QObject {
    Q_OBJECT
private slots:
    // The directory outlives the single tests, so the stores are written again here before each
    // one.
    void init() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<LocalHttpServer>();
        writeStores(m_dir.path(), {word("abandon")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir.path());
        m_fixture->connection->connectedState = 1;
    }
    // The fixture goes first: its window may still be loading the banner from the local server.
    void cleanup() {
        m_fixture.reset();
        m_server.reset();
    }

    // A record is a show flag, a height and an address. With 1,60,URL the strip is 60 high; with
    // 1,0,URL it stays at 70, and so it does when the flag is 0, although that record also says
    // 60.
    void strip_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("replyAfterShow");
        QTest::newRow("shown, 60 high") << "1,60,URL" << true << 60 << true << false;
        QTest::newRow("reply after the page was made") << "1,60,URL" << true << 60 << true << true;
        QTest::newRow("height 0 keeps 70") << "1,0,URL" << true << 70 << true << false;
        QTest::newRow("piece 0 is 0: hidden") << "0,60,URL" << false << 70 << false << false;
    }
    void strip() {
        QFETCH(QString, record);
        QFETCH(bool, shown);
        QFETCH(int, height);
        QFETCH(bool, loads);
        QFETCH(bool, replyAfterShow);
        record.replace("URL", m_server->url("banner"));
        m_fixture->fakeFetcher->answer("<html><kzw>" + record.toUtf8() + "</kzw></html>");
        // Held before start(), so the reply cannot arrive until release() below, when the page
        // already exists.
        if (replyAfterShow)
            m_fixture->fakeFetcher->hold();
        Tfrmmain& window = m_fixture->start();
        // Waits for the parsed reply before the window shows, which fixes the order for these
        // rows. The hidden row is left out because its visible field never turns true and the wait
        // would time out.
        if (!replyAfterShow && shown)
            QTRY_VERIFY(m_fixture->services().announcement->fields().visible);
        QVERIFY(m_fixture->show());
        auto* strip = definitionPage(window)->findChild<QWidget*>("pnlweb");
        if (replyAfterShow) {
            QVERIFY(strip->isHidden());
            m_fixture->fakeFetcher->release();
        }
        if (shown)
            QTRY_VERIFY(strip->isVisible());
        else
            QTest::qWait(200);
        QCOMPARE(strip->isVisible(), shown);
        QCOMPARE(strip->height(), height);
        auto* banner = definitionPage(window)->findChild<web::WebBrowser*>("EmbeddedWB1");
        if (loads)
            QTRY_COMPARE_WITH_TIMEOUT(banner->LocationName(), QStringLiteral("served /banner"), 15000);
        else
            QVERIFY(!m_server->targets().contains("/banner"));
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

    // A server that takes the connection and never answers: the window is there at once, without a
    // message, and ending the program while the fetch waits is clean.
    void silentServerHoldsNothingBack() {
        QTcpServer silent; // listens, never accepts
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        CfgRow cfg;
        // The port is known only after listen(), which picks a free one.
        cfg.adurl = QStringLiteral("http://127.0.0.1:%1/ad.htm").arg(silent.serverPort());
        writeSettingsFile(m_dir.filePath("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                          {cfg});
        // Replaces the fake fetcher before start(), so a real request is left waiting on the
        // socket.
        m_fixture->parts.fetcher =
            std::make_shared<net::ModuleFetcher>(moduleDirectory()); // the program's own
        QElapsedTimer timer;
        timer.start();
        Tfrmmain& window = m_fixture->start();
        QVERIFY(m_fixture->show());
        // Well inside the fetch's own 5 s time-out: the window did not wait for it.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(definitionPage(window)->findChild<QWidget*>("pnlweb")->isHidden());
        QVERIFY(m_fixture->messages->shown.isEmpty());
        // Times the teardown alone. The silent server is still in scope, so no closing connection
        // ends the fetch early; cleanup() later resets an already empty pointer, which does
        // nothing.
        timer.restart();
        m_fixture.reset();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    // No announcement address: nothing is fetched.
    void noAddressFetchesNothing() {
        CfgRow cfg;
        cfg.adurl = QVariant();
        writeSettingsFile(m_dir.filePath("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                          {cfg});
        m_fixture->start();
        // Lets the event loop run, so that a fetch queued during the start would be recorded too.
        QTest::qWait(100);
        QCOMPARE(m_fixture->fakeFetcher->requested(), QStringList{});
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestBanner)
#include "tst_banner.moc"
