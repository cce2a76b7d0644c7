// New windows inside the main window: routed from the definition page (behind it) and from browser
// children (in front), the tab bar, closing, many children, and the banner's links, which leave.
#include "shell/childtabbar.h"
#include "shell/childwindows.h"
#include "shell/mainwindow.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "web/browserrouter.h"
#include "web/definitionpage.h"
#include "web/tfrmweb.h"
#include "web/webbrowser.h"

#include <QAccessible>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// The root-relative href resolves against whichever server page holds it, and target=_blank turns
// a click into a new-window request. clickLink finds the anchor by its id, so a page without id
// "blank" can't be used with it.
const std::string LinkPage = "<html><head><title>links</title></head><body>"
                             "<a id=blank target=_blank href=\"/child\">child</a></body></html>";

} // namespace

// Each test runs against a main window, fixture and local server built afresh by init(), with the
// definition page already showing LinkPage. Tests open children either by clicking that link,
// which goes through the page's new-window request, or directly through
// router(window()).openInFront(). Only the temporary directory is shared between tests.
class TestBrowsing : public QObject {
    Q_OBJECT
private slots:
    // The stores must be on disk before the fixture is made over their directory. A QVERIFY that
    // fails here, or in loadDefinitionPage(), makes Qt Test skip the test function but still run
    // cleanup().
    void init() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<LocalHttpServer>();
        m_server->setPage("/links", LinkPage);
        writeStores(m_dir.path(), {word("abandon")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir.path());
        m_fixture->connection->connectedState = 0;
        m_fixture->start();
        QVERIFY(m_fixture->show());
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        loadDefinitionPage("links");
    }
    // The window goes before the server, so its pages are torn down while the server they load
    // from still exists. Resetting an empty pointer does nothing, so a test may drop the fixture
    // itself.
    void cleanup() {
        m_fixture.reset();
        m_server.reset();
    }

    void fromTheDefinitionPageTheChildLoadsBehind() {
        QVERIFY(tabBar(window())->isHidden());
        clickLink(definitionBrowser());
        // The click travels through the web engine and comes back as an event, so the child is
        // awaited rather than expected at once.
        QTRY_COMPARE(children().size(), 1);
        web::Tfrmweb* child = children().first();
        // Loaded in the child, the definition page still in front, the bar shown with both tabs.
        QVERIFY(waitForTitle(child, "served /child"));
        QCOMPARE(area()->currentSubWindow(), definitionWindow(window()));
        QVERIFY(tabBar(window())->isVisible());
        QCOMPARE(tabBar(window())->count(), 2);
        // Tab 0 belongs to the definition page, so the first child's tab is 1 and takes the title
        // of the page it loaded.
        QCOMPARE(tabBar(window())->tabText(1), QStringLiteral("served /child"));
        QTRY_VERIFY(window().updatesEnabled()); // drawing resumed
    }

    void fromAChildTheChildComesToTheFront() {
        clickLink(definitionBrowser());
        QTRY_COMPARE(children().size(), 1);
        web::Tfrmweb* first = children().first();
        // The child first opened shows /child, so it is sent to LinkPage to have a link of its own
        // to click.
        first->browser()->Navigate(m_server->url("links"));
        QVERIFY(
            waitForLoad(first->browser()->page(), [](const QUrl& url) { return url.path() == "/links"; }));
        clickLink(first->browser());
        QTRY_COMPARE(children().size(), 2);
        // children() is in creation order, so the last one is the newest whichever window is
        // active.
        web::Tfrmweb* second = children().last();
        QVERIFY(second != first);
        QCOMPARE(area()->currentSubWindow(), second->parentWidget());
        QVERIFY(waitForTitle(second, "served /child"));
        QCOMPARE(tabBar(window())->currentIndex(), tabBar(window())->indexOf(area()->currentSubWindow()));
    }

    // A child brought back from maximised lies wholly inside the client area, however many there
    // are and although the tab bar took room from the area after the first was placed.
    void aChildRestoredLiesInsideTheArea() {
        window().resize(1024, 600);
        for (int i = 0; i < 14; ++i)
            router(window()).openInFront();
        // Measured after all the children are open, when the tab bar has already taken its room.
        // Sub-window geometry is in the viewport's coordinates, so the two rectangles compare
        // directly.
        const QRect inside = area()->viewport()->rect();
        for (QMdiSubWindow* sub : area()->subWindowList()) {
            if (sub == definitionWindow(window()))
                continue;
            sub->showNormal();
            QVERIFY2(inside.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                      .arg(sub->x())
                                                                      .arg(sub->y())
                                                                      .arg(sub->width())
                                                                      .arg(sub->height())
                                                                      .arg(inside.width())
                                                                      .arg(inside.height())));
        }
    }

    // Fitting a window into an area: moved in first, shrunk only where it is larger than the area.
    void fitInside_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("already inside") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
        // In the 800x600 area used below, 500 + 200 = 700 passes the bottom by 100, so y drops to
        // 400 and the size is kept.
        QTest::newRow("below the bottom") << QRect(40, 500, 300, 200) << QRect(40, 400, 300, 200);
        QTest::newRow("past the right") << QRect(700, 0, 300, 200) << QRect(500, 0, 300, 200);
        QTest::newRow("above and left") << QRect(-30, -10, 300, 200) << QRect(0, 0, 300, 200);
        // 706 is more than the area's 600, so moving is not enough: y becomes 0 and the height
        // 600, while x and the width, which fit, stay.
        QTest::newRow("taller than the area") << QRect(20, 30, 300, 706) << QRect(20, 0, 300, 600);
    }
    void fitInside() {
        QFETCH(QRect, window);
        QFETCH(QRect, fitted);
        // The qualifier is needed: inside the class, the plain name finds this test slot, which
        // hides the free function.
        QCOMPARE(kzw::fitInside(window, QRect(0, 0, 800, 600)), fitted);
    }

    void twoRequestsInARow() {
        clickLink(definitionBrowser());
        // Sent without waiting for the first child, so both requests may be under way together.
        // The definition page has to stay in front after both, and the three tabs are its own and
        // the two children's.
        clickLink(definitionBrowser());
        QTRY_COMPARE(children().size(), 2);
        QCOMPARE(area()->currentSubWindow(), definitionWindow(window()));
        QCOMPARE(tabBar(window())->count(), 3);
    }

    // The bar stays while another browser child is open and hides when the last one goes, however
    // it is closed; the definition page never counts.
    void theBarFollowsTheChildrenLeft() {
        web::Tfrmweb* first = router(window()).openInFront();
        web::Tfrmweb* second = router(window()).openInFront();
        QVERIFY(tabBar(window())->isVisible());
        // The parent widget is the QMdiSubWindow around the child. A QPointer is held because the
        // window is destroyed later, from the event loop, and the pointer then turns null.
        QPointer<QWidget> firstWindow = first->parentWidget();
        QVERIFY(firstWindow->close());
        QVERIFY(tabBar(window())->isVisible());
        QTRY_VERIFY(firstWindow.isNull()); // destroyed once the close has returned
        QVERIFY(tabBar(window())->isVisible());
        QVERIFY(second->parentWidget()->close());
        // Checked with no wait: the bar has to hide during the close itself, not when the window
        // is destroyed afterwards.
        QVERIFY(tabBar(window())->isHidden());
        QVERIFY(!definitionWindow(window())->close()); // the permanent page refuses
        QVERIFY(tabBar(window())->isHidden());
    }

    // The last child closed from its tab: the bar hides and the child is destroyed.
    void closingTheLastChildHidesTheBar() {
        clickLink(definitionBrowser());
        QTRY_COMPARE(children().size(), 1);
        QPointer<web::Tfrmweb> child = children().first();
        QSignalSpy tabClosed(tabBar(window()), &QTabBar::tabCloseRequested);
        // Emitted by hand in place of a click on the tab's close button; the index is looked up
        // from the child's sub-window.
        emit tabBar(window())->tabCloseRequested(
            tabBar(window())->indexOf(qobject_cast<QMdiSubWindow*>(child->parentWidget())));
        QVERIFY(tabBar(window())->isHidden());
        QTRY_VERIFY(child.isNull());
        QCOMPARE(tabBar(window())->count(), 1);
        QCOMPARE(area()->subWindowList().size(), 1);
    }

    // A child made after another one was closed still loads its page.
    void aChildAfterAClosedOneLoads() {
        for (int round = 0; round < 3; ++round) {
            web::Tfrmweb* child = router(window()).openInFront();
            // Rounds 0 and 2 load a data: URL and round 1 the server's page, so the wait below
            // accepts any URL.
            child->browser()->Navigate(round % 2 ? m_server->url("links")
                                                 : QStringLiteral("data:text/html,<title>x</title>hi"));
            QVERIFY2(waitForLoad(child->browser()->page(), [](const QUrl&) { return true; }),
                     qPrintable(QString::number(round)));
            QPointer<QWidget> subWindow = child->parentWidget();
            QVERIFY(subWindow->close());
            QTRY_VERIFY(subWindow.isNull());
        }
    }

    // Many children opened and closed, some while they load, and the window closed while one loads.
    void manyChildrenOpenAndClose() {
        m_server->setPage("/slow", "<html><head><title>slow</title></head></html>", 800);
        for (int cycle = 0; cycle < 100; ++cycle) {
            web::Tfrmweb* child = router(window()).openInFront();
            // Cycles 0, 10, ... 90 ask for the slow page. Cycles divisible by 3 get 5 ms of events
            // before the close and the others are closed straight after Navigate(), so closes fall
            // at different stages of a load.
            child->browser()->Navigate(m_server->url(cycle % 10 == 0 ? "slow" : "links"));
            QPointer<QWidget> subWindow = child->parentWidget();
            if (cycle % 3 == 0)
                QTest::qWait(5);
            QVERIFY(subWindow->close());
            QTRY_VERIFY(subWindow.isNull());
        }
        QVERIFY(tabBar(window())->isHidden());
        QCOMPARE(area()->subWindowList().size(), 1);
        // Quit while a child loads: nothing may crash.
        router(window()).openInFront()->browser()->Navigate(m_server->url("slow"));
        // Destroys the main window with the load still pending; the server lives on until
        // cleanup().
        m_fixture.reset();
    }

    // The banner's links open in the desktop's browser, never inside the main window.
    void bannerLinksLeaveTheProgram() {
        m_server->setPage("/banner", LinkPage);
        web::Tfrmfirst* first = definitionPage(window());
        first->applyBanner(true, 60, m_server->url("banner"));
        auto* banner = first->findChild<web::WebBrowser*>("EmbeddedWB1");
        QVERIFY(waitForLoad(banner->page(), [](const QUrl& url) { return url.path() == "/banner"; }));
        clickLink(banner);
        // Waiting for the external open first gives the click time to take effect, so the check
        // for no children below is not passed merely by being early.
        QTRY_COMPARE(*m_fixture->openedExternally, QList<QUrl>{QUrl(m_server->url("child"))});
        QCOMPARE(children().size(), 0);
        QVERIFY(tabBar(window())->isHidden());
    }

    void tabCaptionsAreReadable() {
        clickLink(definitionBrowser());
        QTRY_COMPARE(children().size(), 1);
        // The tab's caption follows the page's title, so the names are read only once the title
        // has arrived.
        QVERIFY(waitForTitle(children().first(), "served /child"));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabBar(window()));
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i)
            names << bar->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains("served /child"), qPrintable(names.join(" | ")));
    }

private:
    Tfrmmain& window() const { return m_fixture->window(); }
    QMdiArea* area() const { return mdiArea(window()); }
    web::WebBrowser* definitionBrowser() const { return pageBrowser(definitionPage(window())); }
    // The cast leaves out the definition page's sub-window, whose widget is not a Tfrmweb.
    // Creation order is what lets tests use first() and last() for oldest and newest.
    QList<web::Tfrmweb*> children() const {
        QList<web::Tfrmweb*> found;
        for (QMdiSubWindow* sub : area()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* child = qobject_cast<web::Tfrmweb*>(sub->widget()))
                found << child;
        }
        return found;
    }
    void loadDefinitionPage(const QString& path) {
        web::WebBrowser* w1 = definitionBrowser();
        w1->Navigate(m_server->url(path));
        // The path is given without its slash: "links" is awaited as "/links". A failure here
        // returns only from this helper, though Qt Test still marks the test as failed.
        QVERIFY(waitForLoad(w1->page(), [path](const QUrl& url) { return url.path() == "/" + path; }));
    }
    static void clickLink(web::WebBrowser* browser) {
        runJavaScript(browser->page(), "document.getElementById('blank').click()");
    }
    // Polls every 20 ms for up to 15 s. qWait() runs events, which may destroy the child, so it is
    // watched through a QPointer and a vanished child gives false.
    static bool waitForTitle(web::Tfrmweb* child, const QString& title) {
        QPointer<web::Tfrmweb> guard(child);
        QElapsedTimer timer;
        timer.start();
        while (guard && guard->windowTitle() != title && timer.elapsed() < 15000)
            QTest::qWait(20);
        return guard && guard->windowTitle() == title;
    }

    // Members are destroyed in reverse order, so the fixture goes before the server and the
    // directory last, matching cleanup().
    QTemporaryDir m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
