// The definition page in the main window: creation at the first show, home page and look-up against
// a local server, and a clicked word's page with its gloss.
#include "shell/mainwindow.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "shell/wordlistpanel.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "web/definitionpage.h"
#include "web/webbrowser.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// A stored page names its picture under this folder, while init() puts the file in the temporary
// folder's res. The picture checks therefore pass only when the program serves such an address
// from the folder it runs in.
const QString Prefix = QStringLiteral("E:/bbs/vnx/xcar/");

// The last two fields are QVariant so that a row can hold a real null, QVariant(), as well as an
// empty string. specialRows() depends on that difference.
WordRow page(const QString& text, const QVariant& details, const QVariant& webdetails) {
    WordRow row = word(text);
    row.details = details;
    row.webdetails = webdetails;
    return row;
}

// Whether the page's picture `pic` has loaded with its 16 pixels' width.
bool pictureShown(QWebEnginePage* page) {
    for (int waited = 0; waited < 5000; waited += 50) {
        // The browser also reports a picture that failed to load as complete, so this only ends
        // the wait. The natural width, 0 for a failed picture, then decides the result.
        if (runJavaScript(page, "document.getElementById('pic').complete").toBool())
            return runJavaScript(page, "document.getElementById('pic').naturalWidth").toInt() == 16;
        QTest::qWait(50);
    }
    return false;
}

bool isWordPage(const QUrl& url) {
    return url.scheme() == QLatin1String("kzw") && url.host() == QLatin1String("page");
}

} // namespace

// Each test runs on a folder, server and window of its own. init() writes the folder, start()
// builds the window from it, and show() makes the definition page, which does not exist before. A
// test that needs other files has to write them before start(), and clickRow() needs the grid on
// screen, so it comes after show().
class TestDefinitionPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<LocalHttpServer>();
        // QFile::copy() does not create folders, so res has to exist before the picture is copied
        // into it.
        QDir(m_dir->path()).mkpath("res");
        QVERIFY(QFile::copy(QStringLiteral(KZW_SOURCE_DIR "/data/res/star.svg"),
                            m_dir->filePath("res/star.svg")));
        const QString picture = "<img id=pic src=\"" + Prefix + "res/star.svg\">";
        // The order matters: clickRow(0) stands for "abandon" throughout, and specialRows_data()
        // names the other rows by their indexes 1 to 5. A new row belongs at the end.
        QList<WordRow> rows = {
            page("abandon", "vt. 放弃\r\nn. 放任", QString("<h1 id=word>abandon</h1>" + picture)),
            page("nowebpage", "有词义", QVariant()),
            page(QString(), "没有单词", "<h1 id=word>nameless</h1>"),
            page("emptygloss", "", "<h1 id=word>emptygloss</h1>"),
            page("blank", "   ", "<h1 id=word>blank</h1>"),
            page("nullgloss", QVariant(), "<h1 id=word>nullgloss</h1>"),
        };
        // page() takes the word as a QString, so a null word can only be put into the row
        // afterwards. This is the row that specialRows() expects to fail on its "word" field.
        rows[2].word = QVariant();
        writeWordFile(m_dir->filePath("wd.cfg"), rows);
        CfgRow cfg;
        // The home page's address contains the server's root, so the server has to be running
        // before the settings are written.
        cfg.firstpageurl = QString(m_server->root() + "home.html");
        // In this template the text "wordcontent" is the place for the row's webdetails. For row 0
        // the div ends up holding the h1 and the picture; for row 1, whose webdetails are null, it
        // ends up empty.
        writeSettingsFile(m_dir->filePath("xs.cfg"), QString::fromLatin1(TestPassword),
                          {QStringLiteral("<html><head><meta charset=\"utf-8\"><title>t</title></head>"
                                          "<body><div id=c>wordcontent</div></body></html>")},
                          {cfg});
    }
    // m_window points at a window the fixture holds, so it is cleared before the fixture goes. The
    // fixture goes before the server, so the window is never left running without the server it
    // talks to. The folder stays until the next init() replaces it.
    void cleanup() {
        m_window = nullptr;
        m_fixture.reset();
        m_server.reset();
    }

    void createdOnceAtFirstShow() {
        start(true);
        // Building the window must not create the page; only the show that follows may do so.
        QVERIFY(!definitionPage(*m_window));
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("悦词坊测试 1.3"));
        QVERIFY(definitionWindow(*m_window)->isMaximized());
        QCOMPARE(mdiArea(*m_window)->activeSubWindow(), definitionWindow(*m_window));
        QVERIFY(!(definitionWindow(*m_window)->windowFlags() & Qt::WindowMinimizeButtonHint));
        // This size is set at the first show only. The second show below must keep 900 by 700.
        QCOMPARE(m_window->size(), QSize(1024, 768));
        QVERIFY(first->findChild<QWidget*>("pnlweb")->isHidden());
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(), QString());
        QCOMPARE(first->findChild<QPlainTextEdit*>("details")->toPlainText(), QString());
        QCOMPARE(first->findChild<QToolButton*>("bsSkinButton3")->toolTip(), QStringLiteral("主页"));
        QCOMPARE(first->findChild<QPushButton*>("bsSkinButton2")->text(), QStringLiteral("在线查词"));

        // A later show makes no second page and leaves the size the learner chose.
        m_window->resize(900, 700);
        // Hiding and showing again produces a second show event. The page pointer compared
        // afterwards proves that the first page is still the one in use, and the subwindow count
        // that no other was added.
        m_window->hide();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(definitionPage(*m_window), first);
        QCOMPARE(mdiArea(*m_window)->subWindowList().size(), 1);
        QCOMPARE(m_window->size(), QSize(900, 700));
    }

    void closeRequestDoesNothing() {
        start(true);
        show();
        QMdiSubWindow* window = definitionWindow(*m_window);
        // close() returns false when the subwindow refuses the close event, so the page must still
        // be there and visible afterwards.
        QVERIFY(!window->close());
        QCOMPARE(mdiArea(*m_window)->subWindowList().size(), 1);
        QVERIFY(window->isVisible());
        window->showMinimized();
        // The subwindow may be restored only once events have been processed, so its state is
        // polled instead of being read right after showMinimized().
        QTRY_VERIFY(!window->isMinimized());
    }

    void firstNavigation_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("online: home page") << true;
        QTest::newRow("offline: blank") << false;
    }
    void firstNavigation() {
        QFETCH(bool, online);
        start(online);
        show();
        web::WebBrowser* w1 = pageBrowser(definitionPage(*m_window));
        if (online) {
            // The local server titles each page with its target, so the browser's title shows
            // which address was really served.
            QTRY_COMPARE_WITH_TIMEOUT(w1->LocationName(), QStringLiteral("served /home.html"), 15000);
            QCOMPARE(m_server->targets(), QStringList{"/home.html"});
        } else {
            // The requested address is compared, so this need not wait for the blank page to
            // finish loading.
            QCOMPARE(w1->page()->requestedUrl(), QUrl("about:blank"));
            // Nothing signals that a request was not made, so the test gives a stray one 200 ms to
            // reach the server before it looks at the list.
            QTest::qWait(200);
            QVERIFY(m_server->targets().isEmpty());
        }
        // The home button goes to the home page either way.
        definitionPage(*m_window)->findChild<QToolButton*>("bsSkinButton3")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w1->LocationName(), QStringLiteral("served /home.html"), 15000);
    }

    void lookUp_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("target");
        // The URL layer writes encoded letters and digits plainly (the same address by RFC 3986);
        // every other byte arrives encoded.
        QTest::newRow("button") << "abc" << false << "/abc/";
        QTest::newRow("Enter") << "abc" << true << "/abc/";
        // The blanks at both ends are part of the word: " abc " becomes %20abc%20 and is not
        // trimmed. The speaker button, in contrast, does trim the typed text.
        QTest::newRow("blanks kept") << " abc " << true << "/%20abc%20/";
        // GBK writes 中 as the two bytes D6 D0. An address built from UTF-8 would carry %E4%B8%AD
        // instead and fail here.
        QTest::newRow("Chinese as GBK bytes") << "中" << false << "/%D6%D0/";
        // Left plain, the slash would split the word into two path segments and the question mark
        // would start a query. Encoded as %2F and %3F they stay inside the word's own segment.
        QTest::newRow("reserved characters") << "a/b?c" << false << "/a%2Fb%3Fc/";
    }
    void lookUp() {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, target);
        // Offline, the page starts blank and the home page is not fetched, so the look-up is the
        // only request the server should record.
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        first->findChild<QLineEdit*>("txtword")->setText(typed);
        if (byEnter)
            QTest::keyClick(first->findChild<QLineEdit*>("txtword"), Qt::Key_Return);
        else
            first->findChild<QPushButton*>("bsSkinButton2")->click();
        QVERIFY(!QApplication::overrideCursor()); // the hour-glass only covers the request
        QTRY_COMPARE_WITH_TIMEOUT(m_server->targets(), QStringList{target}, 15000);
        // A second look-up could arrive just after the first, when the comparison above has
        // already passed. The count is therefore taken again after a pause.
        QTest::qWait(200);
        QCOMPARE(m_server->targets().size(), 1); // exactly one look-up
    }

    // The keys go straight to the word box, even if Tab has moved the focus on, so it is the box's
    // own handling that is tested. Only Return and Enter may start a look-up.
    void otherKeysLookNothingUp() {
        start(false);
        show();
        QLineEdit* box = definitionPage(*m_window)->findChild<QLineEdit*>("txtword");
        QTest::keyClicks(box, "abc");
        QTest::keyClick(box, Qt::Key_Tab);
        QTest::keyClick(box, Qt::Key_Space);
        QTest::qWait(300);
        QVERIFY(m_server->targets().isEmpty());
    }

    // The address is a slash, the encoded word and another slash, so an empty word leaves "//".
    // The key here is the keypad's Enter, while lookUp() uses Return, so both keys are covered.
    void emptyWordBoxLooksUpTheRoot() {
        start(false);
        show();
        QTest::keyClick(definitionPage(*m_window)->findChild<QLineEdit*>("txtword"), Qt::Key_Enter);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->targets(), QStringList{"//"}, 15000);
    }

    // The clicked word's page, with its picture from the program folder, its caption and gloss.
    void clickedWordShowsItsPage() {
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        // Another subwindow is made active first. Without it the definition window would be active
        // anyway, and the check further down that a click brings it to the front would prove
        // nothing.
        QMdiSubWindow* other = mdiArea(*m_window)->addSubWindow(new QWidget);
        other->show();
        mdiArea(*m_window)->setActiveSubWindow(other);

        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        QCOMPARE(runJavaScript(pageBrowser(first)->page(), "document.getElementById('word').textContent")
                     .toString(),
                 QStringLiteral("abandon"));
        QVERIFY(pictureShown(pageBrowser(first)->page()));
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(),
                 QStringLiteral("【abandon】六级需要掌握的词义"));
        // The memo starts with an empty line, and the stored "\r\n" reads back as a single "\n".
        // "vt. 放弃\r\nn. 放任" thus becomes "\nvt. 放弃\nn. 放任".
        QCOMPARE(first->findChild<QPlainTextEdit*>("details")->toPlainText(),
                 QStringLiteral("\nvt. 放弃\nn. 放任"));
        QCOMPARE(mdiArea(*m_window)->activeSubWindow(), definitionWindow(*m_window));
        QVERIFY(m_messages->shown.isEmpty());

        // The same word again loads the page again.
        const QUrl before = pageBrowser(first)->url();
        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        // Each load gets a fresh address, even for the same word. specialRows() uses this too, to
        // tell whether a click loaded a page.
        QVERIFY(pageBrowser(first)->url() != before);
    }

    // Word pages arrive as UTF-8 whatever the template declares.
    void wordPagesAreUtf8_data() {
        QTest::addColumn<QString>("head");
        QTest::newRow("no declaration") << "";
        QTest::newRow("declares utf-8") << "<meta charset=\"utf-8\">";
        QTest::newRow("declares gb2312")
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
    }
    void wordPagesAreUtf8() {
        QFETCH(QString, head);
        // This replaces the settings file from init(), and has to happen before start() for the
        // window to use the new template.
        writeSettingsFile(
            m_dir->filePath("xs.cfg"), QString::fromLatin1(TestPassword),
            {QString("<html><head>" + head + "</head><body><div id=c>中文 wordcontent</div></body></html>")},
            {CfgRow{}});
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        // The template's own 中文 comes out garbled if the browser decodes the page as gb2312, so it
        // shows which encoding was used. "wordcontent" has given way to the stored HTML, of which
        // textContent keeps only "abandon".
        QCOMPARE(
            runJavaScript(pageBrowser(first)->page(), "document.getElementById('c').textContent").toString(),
            QStringLiteral("中文 abandon"));
    }

    // The program folder becomes part of the resources' addresses; characters that mean something in
    // an address must not cut them short.
    void resourcesLoadFromAnyFolderName_data() {
        QTest::addColumn<QString>("name");
        // In an address # starts the fragment, so an unescaped folder name would end the path at
        // "a". A question mark does the same by starting the query.
        QTest::newRow("#") << "a#b";
        QTest::newRow("?") << "a?b";
        // %41 is the code for the letter A. If the percent sign were not escaped itself, the
        // folder would be looked for as "aAb".
        QTest::newRow("%") << "a%41b";
        QTest::newRow("blank and Chinese") << "词 汇";
    }
    void resourcesLoadFromAnyFolderName() {
        QFETCH(QString, name);
        const QString folder = QDir(m_dir->path()).filePath(name);
        QVERIFY(QDir().mkpath(folder + "/res"));
        for (const char* file : {"wd.cfg", "xs.cfg", "res/star.svg"})
            QVERIFY(QFile::copy(m_dir->filePath(file), folder + "/" + file));
        // start() always uses the temporary folder itself, so the fixture for the subfolder is set
        // up by hand here. It sets no look-up root, so this test must not look a word up online.
        m_fixture = std::make_unique<MainWindowFixture>(folder);
        m_fixture->connection->connectedState = 0;
        m_messages = m_fixture->messages;
        m_window = &m_fixture->start();
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        QVERIFY(pictureShown(pageBrowser(first)->page()));
    }

    void specialRows_data() {
        QTest::addColumn<int>("row");
        // "loads" says whether the click brings a new page, "message" whether it makes the program
        // show a message. The two are independent: a null word gives both, an empty gloss neither.
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("message");
        const QString previousCaption = "【abandon】六级需要掌握的词义";
        const QString previousMemo = "\nvt. 放弃\nn. 放任";
        QTest::newRow("null webdetails: empty page") << 1 << true << "【nowebpage】六级需要掌握的词义"
                                                     << "\n有词义" << false;
        // The page is loaded before the null word is found, so this row ends half done: a new page
        // under the caption and gloss of the word before.
        QTest::newRow("null word: page loads, caption stays")
            << 2 << true << previousCaption << previousMemo << true;
        QTest::newRow("empty gloss: nothing changes")
            << 3 << false << previousCaption << previousMemo << false;
        // Three blanks count as a gloss and are shown untrimmed after the leading line break. Only
        // a gloss of no characters, as in the row above, makes the click do nothing.
        QTest::newRow("blank gloss is not empty") << 4 << true << "【blank】六级需要掌握的词义"
                                                  << "\n   " << false;
        QTest::newRow("null gloss: message, nothing changes")
            << 5 << false << previousCaption << previousMemo << true;
    }
    void specialRows() {
        QFETCH(int, row);
        QFETCH(bool, loads);
        QFETCH(QString, caption);
        QFETCH(QString, memo);
        QFETCH(bool, message);
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        // Showing "abandon" first gives every row a known caption, gloss and address, so that
        // "nothing changes" can be told from "was never set".
        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        const QUrl shown = pageBrowser(first)->url();

        clickRow(row);
        if (loads) {
            QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
            QVERIFY(pageBrowser(first)->url() != shown);
        } else {
            QTest::qWait(300);
            QCOMPARE(pageBrowser(first)->url(), shown);
        }
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(), caption);
        QCOMPARE(first->findChild<QPlainTextEdit*>("details")->toPlainText(), memo);
        // The list covers the whole test, so this also proves that the first click on "abandon"
        // showed no message.
        QCOMPARE(m_messages->shown.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(m_messages->shown.first().text, QStringLiteral("请重新执行操作"));
            QCOMPARE(m_messages->shown.first().caption, QStringLiteral("悦词坊"));
            QCOMPARE(m_messages->shown.first().icon, QMessageBox::NoIcon);
            // What went wrong comes with it: the null field, by name.
            const QString reason = m_messages->shown.first().informativeText;
            // Only rows 2 and 5 expect a message: row 2 has the null word, row 5 the null details.
            QVERIFY2(reason.contains(row == 2 ? QStringLiteral("“word”") : QStringLiteral("“details”")),
                     qPrintable(reason));
        }
        if (row == 1)
            QCOMPARE(runJavaScript(pageBrowser(first)->page(), "document.getElementById('c').innerHTML")
                         .toString(),
                     QString());
    }

    // Only a left-button release on a data cell shows a word.
    // The page shows the word the click names, whatever row the grid's selection is on.
    void clickCarriesItsRow() {
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        WordGrid* grid = m_window->findChild<WordGrid*>("NextDBGrid1");
        const QString second = grid->model()->index(1, WordListModel::WordColumn).data().toString();
        QVERIFY(!second.isEmpty());
        // The selection is put on row 0 while the signal below carries row 1. Code that read the
        // grid's current row would show the first word and fail the caption check.
        grid->setCurrentIndex(grid->model()->index(0, WordListModel::WordColumn));
        emit m_window->findChild<WordListPanel*>()->wordClicked(1);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(),
                 QStringLiteral("【%1】六级需要掌握的词义").arg(second));
    }

    void onlyLeftClicksShowWords() {
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        WordGrid* grid = m_window->findChild<WordGrid*>("NextDBGrid1");
        // The same point serves the right click and the final left click. The left click's success
        // shows that the point does lie on a word, so the earlier silence was due to the button
        // and not to the position.
        const QPoint cell = grid->visualRect(grid->model()->index(0, WordListModel::WordColumn)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell);
        grid->setFocus();
        // Moving the selection with the keyboard must not show a word either.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        QTest::qWait(300);
        // The caption is still empty, as at creation, so none of the three actions above has shown
        // a word.
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(), QString());
        QVERIFY(!isWordPage(pageBrowser(first)->url()));
        // The right click's pop-up menu is gone before the left click, which it would swallow.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        // Polled rather than waited for by its signal: under load the page may finish first.
        QTRY_VERIFY_WITH_TIMEOUT(isWordPage(pageBrowser(first)->url()), 30000);
        QCOMPARE(first->findChild<QGroupBox*>("RzGroupBox1")->title(),
                 QStringLiteral("【abandon】六级需要掌握的词义"));
    }

    // The speaker button and Ctrl+R, from anywhere in the window, speak the word shown; a speaker
    // that cannot speak disables the button and says why, and comes back when it can again.
    void speaksTheShownWord() {
        start(false);
        show();
        web::Tfrmfirst* first = definitionPage(*m_window);
        auto* speak = first->findChild<QToolButton*>("btnspeak");
        QVERIFY(speak);
        QCOMPARE(QAccessible::queryAccessibleInterface(speak)->text(QAccessible::Name),
                 QStringLiteral("朗读"));
        QCOMPARE(speak->toolTip(), QStringLiteral("朗读 (Ctrl+R)"));
        // This is a reference to the speaker's own list, so it grows with each word spoken and
        // stays valid only as long as the fixture lives.
        QStringList& spoken = m_fixture->speaker->spoken;

        speak->click(); // nothing shown, nothing typed
        first->findChild<QLineEdit*>("txtword")->setText(" typed ");
        speak->click();
        // One entry proves two things: the click with an empty box spoke nothing, and " typed "
        // was trimmed before it was spoken.
        QCOMPARE(spoken, QStringList{"typed"});

        clickRow(0);
        QVERIFY(waitForLoad(pageBrowser(first)->page(), isWordPage));
        // Once a word page is shown, its word is spoken instead of the text typed earlier.
        speak->click();
        // Window shortcuts need the window active.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        WordGrid* grid = m_window->findChild<WordGrid*>("NextDBGrid1");
        // With the focus in the grid, the key press starts outside the definition page, which
        // shows that the shortcut works across the window.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(spoken, (QStringList{"typed", "abandon", "abandon"}));

        m_fixture->speaker->setUnavailable(QStringLiteral("语音引擎没有英语语音，无法朗读"));
        QVERIFY(!speak->isEnabled());
        QCOMPARE(speak->toolTip(), QStringLiteral("语音引擎没有英语语音，无法朗读"));
        // A screen reader says why too.
        QCOMPARE(QAccessible::queryAccessibleInterface(speak)->text(QAccessible::Description),
                 QStringLiteral("语音引擎没有英语语音，无法朗读"));
        // The shortcut has to be off together with the button, so the count stays at the three
        // words spoken so far.
        QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(spoken.size(), 3);

        // An empty reason means that the speaker can speak again.
        m_fixture->speaker->setUnavailable(QString());
        QVERIFY(speak->isEnabled());
        QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(spoken.size(), 4);
    }

private:
    // Builds the window without showing it. The connection state and the look-up root are set
    // before m_fixture->start(), so the window finds them from the beginning and its look-ups go
    // to the local server.
    void start(bool online) {
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->connection->connectedState = online ? 1 : 0;
        m_fixture->parts.lookupRoot = m_server->root();
        m_messages = m_fixture->messages;
        m_window = &m_fixture->start();
    }
    void show() { QVERIFY(m_fixture->show()); }
    // Clicks the middle of the word cell in the given grid row, counted from 0. visualRect() gives
    // viewport coordinates, so the click goes to the viewport and not to the grid itself.
    void clickRow(int row) {
        WordGrid* grid = m_window->findChild<WordGrid*>("NextDBGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(row, WordListModel::WordColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Members are destroyed in reverse order, so even without cleanup() the fixture would go
    // before the server and the folder it uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
    // Shared with the fixture, so the tests read the very list that the window's messages are
    // recorded in.
    std::shared_ptr<RecordingMessages> m_messages;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

// The class is declared in a .cpp file, so the moc output with its meta-object code is included
// below, after the class. Qt Test finds the test slots and their _data partners through it.
KZW_WEB_TEST_MAIN(TestDefinitionPage)
#include "tst_definitionpage.moc"
