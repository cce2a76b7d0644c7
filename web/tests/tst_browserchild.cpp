// A browser child on its own, in a small host: the address box, the history buttons, the caption,
// the address after a load, the status text, the gauge and the close paths.
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "web/browserhost.h"
#include "web/browserrouter.h"
#include "web/tfrmweb.h"
#include "web/webbrowser.h"
#include "web/webenvironment.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kzw;
using namespace kzw::web;
using namespace kzw::test;

namespace {

// A window with an MDI area and a stand-in for the definition page.
class TestHost final : public BrowserHost {
public:
    // Brings up the window with the definition page in front, maximized.
    TestHost() {
        window.setCentralWidget(area);
        definitionPage = area->addSubWindow(new QWidget);
        // The area makes a subwindow that is deleted on close. Turning that off keeps
        // definitionPage valid for the host's whole life, even after a close.
        definitionPage->setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(900, 700);
        window.show();
        definitionPage->showMaximized();
    }
    QMdiArea* childArea() const override { return area; }
    // The interface asks for a changeable widget from a const method, while the window is held by
    // value and so is const here.
    QWidget* frame() const override { return const_cast<QMainWindow*>(&window); }
    void addChildWindow(QMdiSubWindow* child) override { area->addSubWindow(child); }
    // The tests also use this to put a browser child in the background, since only one subwindow
    // is active at a time.
    void bringDefinitionPageToFront() override { area->setActiveSubWindow(definitionPage); }

    QMainWindow window;
    // Created before the constructor's body runs. Making it the central widget there hands its
    // ownership to the window.
    QMdiArea* area = new QMdiArea;
    QMdiSubWindow* definitionPage = nullptr;
};

// Looks up a widget by its object name and its type together, and gives nullptr if no descendant
// has both. The names are therefore part of what these tests hold fixed.
template <typename T> T* part(Tfrmweb* child, const char* name) {
    return child->findChild<T*>(QLatin1String(name));
}

} // namespace

// Each test and each data row gets a new server, environment, host and router from init(), so
// requests, history and open children don't carry over. Only the folder m_dir is shared.
class TestBrowserChild : public QObject {
    Q_OBJECT
private slots:
    // The router is given references to the environment and the host, so it is made after both.
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_web = std::make_unique<web::WebEnvironment>(m_dir.path());
        m_host = std::make_unique<TestHost>();
        m_router = std::make_unique<BrowserRouter>(*m_web, *m_host);
        // As in the program, the children live in the active window.
        m_host->window.activateWindow();
        // The window system activates a window in its own time. The tests on focus and on the
        // active child need that to have happened.
        QVERIFY(QTest::qWaitForWindowActive(&m_host->window));
    }
    // Takes everything down in the reverse order: the router goes before the host and the
    // environment it refers to. Qt Test runs this after a failed test too.
    void cleanup() {
        m_router.reset();
        m_host.reset();
        m_web.reset();
        m_server.reset();
    }

    void createdState() {
        Tfrmweb* child = m_router->openInFront();
        QCOMPARE(child->windowTitle(), QStringLiteral("正在打开网页..."));
        // The child's parent is its subwindow in the area, and that is what gets maximized.
        QVERIFY(child->parentWidget()->isMaximized());
        QVERIFY(!part<QToolButton>(child, "btnback")->isEnabled());
        QVERIFY(!part<QToolButton>(child, "btnforward")->isEnabled());
        QCOMPARE(part<QComboBox>(child, "IEAddress1")->currentText(), QString());
        QCOMPARE(part<QProgressBar>(child, "g1")->value(), 50);
        QCOMPARE(part<QProgressBar>(child, "g1")->maximum(), 100);
        QVERIFY(part<QProgressBar>(child, "g1")->isVisible());
        QCOMPARE(part<QLabel>(child, "st1")->text(), QString());
        for (const char* hidden : {"bsSkinBevel1", "cmbsimplesearch", "btnsearch"})
            QVERIFY2(!child->findChild<QWidget*>(hidden)->isVisible(), hidden);
        // The presets, sorted, kept with their trailing blanks.
        QComboBox* address = part<QComboBox>(child, "IEAddress1");
        QStringList presets;
        for (int i = 0; i < address->count(); ++i)
            presets << address->itemText(i);
        // Compares order and blanks as well as the words, so a box that sorted or trimmed its
        // items would fail here.
        QCOMPARE(presets, Tfrmweb::PresetAddresses);
        QVERIFY(presets[0].endsWith("  ") && presets[1].endsWith(" ") && presets[2].endsWith(" "));
    }

    void goAndEnter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("button") << " \t" + m_serverRoot() + "a  " << false << QStringList{"/a"};
        QTest::newRow("Enter") << m_serverRoot() + "b" << true << QStringList{"/b"};
        QTest::newRow("blanks only: nothing") << "   \t " << false << QStringList{};
        QTest::newRow("blanks only by Enter: nothing") << "  " << true << QStringList{};
    }
    // Puts the text in the address box and sends it off by the button or by Enter. The first row
    // becomes a blank, a tab, the server's root, "a" and two blanks, and the server must see
    // exactly "/a".
    void goAndEnter() {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QStringList, targets);
        // The rows are written before a server exists, so its root is put in here.
        typed.replace("ROOT/", m_server->root());
        Tfrmweb* child = m_router->openInFront();
        QComboBox* address = part<QComboBox>(child, "IEAddress1");
        address->setEditText(typed);
        if (byEnter)
            QTest::keyClick(address->lineEdit(), Qt::Key_Return);
        else
            part<QToolButton>(child, "btnEnter")->click();
        if (targets.isEmpty()) {
            // That nothing happens can only be seen after giving a request time to arrive. The
            // browser's address must also still be empty, which rules out a page taken from
            // elsewhere.
            QTest::qWait(300);
            QVERIFY(m_server->targets().isEmpty());
            QCOMPARE(child->browser()->url(), QUrl());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_server->targets(), targets, 15000);
        }
    }

    void presetIsTrimmed() {
        Tfrmweb* child = m_router->openInFront();
        QComboBox* address = part<QComboBox>(child, "IEAddress1");
        address->setEditText(m_server->root() + "preset  ");
        part<QToolButton>(child, "btnEnter")->click();
        // Looks at the address that was asked for, not at the one reached, so the result doesn't
        // depend on what the server answers.
        QTRY_COMPARE_WITH_TIMEOUT(child->browser()->page()->requestedUrl(), QUrl(m_server->root() + "preset"),
                                  5000);
    }

    // History buttons follow the browser only while the child is the active one.
    void commandState_data() {
        // The last two columns are the states expected after a single call, starting from a new
        // child with both buttons off. Command 1 belongs to the forward button and 2 to the back
        // button.
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("forward on") << true << 1 << true << false << true;
        QTest::newRow("back on") << true << 2 << true << true << false;
        QTest::newRow("update commands: nothing") << true << -1 << true << false << false;
        QTest::newRow("in the background: nothing") << false << 2 << true << false << false;
    }
    void commandState() {
        QFETCH(bool, active);
        QFETCH(int, command);
        QFETCH(bool, enable);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        Tfrmweb* child = m_router->openInFront();
        if (!active)
            m_host->bringDefinitionPageToFront();
        QCOMPARE(child->isActiveChild(), active);
        // Calls the handler directly, so no real history has to be built up by loading pages.
        child->w1CommandStateChange(command, enable);
        QCOMPARE(part<QToolButton>(child, "btnback")->isEnabled(), back);
        QCOMPARE(part<QToolButton>(child, "btnforward")->isEnabled(), forward);
        // The same command with false must turn its button off again. Rows that changed nothing,
        // such as -1, have no button to check.
        if (active && command > 0) {
            child->w1CommandStateChange(command, false);
            QVERIFY(!part<QToolButton>(child, command == 1 ? "btnforward" : "btnback")->isEnabled());
        }
    }

    // After a load the caption is the page title (empty stays empty); the address box takes the
    // address only on the active child whose box the learner is not typing in.
    void documentComplete_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("addressShown");
        QTest::newRow("active") << "<title>标题</title>" << true << false << true;
        QTest::newRow("empty title") << "<title></title>" << true << false << true;
        QTest::newRow("learner typing") << "<title>标题</title>" << true << true << false;
        QTest::newRow("in the background") << "<title>标题</title>" << false << false << false;
    }
    void documentComplete() {
        QFETCH(QString, title);
        QFETCH(bool, active);
        QFETCH(bool, typing);
        QFETCH(bool, addressShown);
        m_server->setPage("/page", "<html><head><meta charset=utf-8>" + title.toStdString() +
                                       "</head><body>x</body></html>");
        Tfrmweb* child = m_router->openInFront();
        QComboBox* address = part<QComboBox>(child, "IEAddress1");
        // A mark that no load would produce: if it is still there afterwards, the load left the
        // box alone.
        address->setEditText(QStringLiteral("typed"));
        if (!active)
            m_host->bringDefinitionPageToFront();
        if (typing) {
            address->lineEdit()->setFocus();
            // Focus can arrive late. It has to be in the box before the load starts, or the row
            // would not test typing.
            QTRY_VERIFY(address->lineEdit()->hasFocus());
        }
        child->browser()->Navigate(m_server->url("page"));
        QVERIFY(waitForLoad(child->browser()->page(), [](const QUrl& url) { return url.path() == "/page"; }));
        const QString expected = title.contains("标题") ? QStringLiteral("标题") : QString();
        // The caption changes in every row, in the background too; only the address box depends on
        // the child's state. It is retried because the child may handle the end of the load a
        // little after the wait returns.
        QTRY_COMPARE(child->windowTitle(), expected);
        QCOMPARE(child->parentWidget()->windowTitle(), expected);
        QCOMPARE(address->currentText(), addressShown ? m_server->url("page") : QStringLiteral("typed"));
        // Finished: the gauge is empty and hidden.
        QVERIFY(!part<QProgressBar>(child, "g1")->isVisible());
    }

    void statusTextFollowsHoveredLinks() {
        Tfrmweb* child = m_router->openInFront();
        child->w1StatusTextChange(QStringLiteral("http://example.org/x"));
        QCOMPARE(part<QLabel>(child, "st1")->text(), QStringLiteral("http://example.org/x"));
        // An empty text, as when the pointer leaves a link, has to clear the label and not leave
        // the last address standing.
        child->w1StatusTextChange(QString());
        QCOMPARE(part<QLabel>(child, "st1")->text(), QString());
    }

    // The page's own window.close() closes the child, which is then destroyed, not hidden.
    void pageClosesItsChild() {
        // The delay of 300 ms lets the new child be announced and recorded before its page closes
        // it.
        m_server->setPage("/closing",
                          "<html><body><script>setTimeout(() => window.close(), 300)</script></body></html>");
        Tfrmweb* opener = m_router->openInFront();
        QPointer<QWidget> openerWindow = opener->parentWidget();
        // These pointers become null when the subwindow is destroyed. A child that was merely
        // hidden would keep its pointer set, and the test would time out.
        QList<QPointer<QWidget>> opened;
        // Connected before the script runs, so the opening can't be missed.
        connect(m_router.get(), &BrowserRouter::childOpened, this,
                [&opened](Tfrmweb* child) { opened << QPointer<QWidget>(child->parentWidget()); });
        // Scripts may close only windows that scripts opened: open it the way a page does.
        opener->browser()->Navigate(m_server->url("opener"));
        QVERIFY(waitForLoad(opener->browser()->page(), [](const QUrl&) { return true; }));
        runJavaScript(opener->browser()->page(), QString("window.open('%1')").arg(m_server->url("closing")));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 15000);
        QVERIFY(opened.first());
        QTRY_VERIFY_WITH_TIMEOUT(opened.first().isNull(), 15000);
        // The two that remain are the definition page and the opener.
        QCOMPARE(m_host->area->subWindowList().size(), 2);
        QVERIFY(openerWindow); // the child that opened it stays
    }

    void accessibleNames_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::newRow("back") << "btnback"
                              << "后退";
        QTest::newRow("forward") << "btnforward"
                                 << "前进";
        QTest::newRow("go") << "btnEnter"
                            << "转到";
        QTest::newRow("address box") << "IEAddress1"
                                     << "地址";
    }
    void accessibleNames() {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        Tfrmweb* child = m_router->openInFront();
        // This is the interface that assistive programs such as screen readers ask, so the test
        // sees the names as they would.
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(child->findChild<QWidget*>(widget));
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
    }

    // A label gives its own text as its accessible name as long as no other name is set. Setting a
    // fixed one on this label would hide the changing status and fail here.
    void statusTextIsReadable() {
        Tfrmweb* child = m_router->openInFront();
        child->w1StatusTextChange(QStringLiteral("正在载入"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(part<QLabel>(child, "st1"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("正在载入"));
    }

private:
    // A placeholder: Qt Test fills the data table before init() runs, when there is no server to
    // ask for its root. goAndEnter() replaces it.
    static QString m_serverRoot() { return QStringLiteral("ROOT/"); }

    QTemporaryDir m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<web::WebEnvironment> m_web;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<BrowserRouter> m_router;
};

KZW_WEB_TEST_MAIN(TestBrowserChild)
#include "tst_browserchild.moc"
