// The program's scheme: which files it serves, pages of any size, and nothing outside the folder.
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "web/appscheme.h"
#include "web/newwindowfactory.h"
#include "web/webbrowser.h"
#include "web/webenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw::web;
using namespace kzw::test;

namespace {

// Makes the missing parent folders first, so a path like "res/star.svg" works in an empty folder.
// The file is closed, and with that flushed, when the function returns, so a test can read it at
// once. QVERIFY leaves only this function when it fails; the caller goes on to its next step.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Counts the requests for new windows and opens none.
struct CountingFactory final : NewWindowFactory {
    int requests = 0;
    // Returning nullptr is the answer for "open nothing". The count goes up first, so a test can
    // tell a request that was turned down from one that was not made.
    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType) override {
        ++requests;
        return nullptr;
    }
};

// The size of 16 by 16 matters: a page reports a naturalWidth of 16 for this picture once it has
// loaded, and 0 when it could not load it.
const QByteArray Picture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" "
    "height=\"16\" fill=\"red\"/></svg>";

} // namespace

// The two folders are filled once in initTestCase() and only read after that, so the tests don't
// depend on their order. Tests that need a page build a Browser of their own.
class TestAppScheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_program.isValid() && m_outside.isValid());
        writeFile(m_program.filePath("res/star.svg"), Picture);
        writeFile(m_program.filePath("res/word.css"), "p { color: red }");
        writeFile(m_outside.filePath("secret.svg"), Picture);
        // The link has a name inside the program folder but its target lies outside. Comparing
        // path names alone would let it through, so this file shows that links are resolved before
        // the check.
        QVERIFY(QFile::link(m_outside.filePath("secret.svg"), m_program.filePath("res/link.svg")));
        // The temporary folder may itself lie behind a link. Pages and addresses are built from
        // the resolved path, so they name the folder as it is after links are followed.
        m_folder = QFileInfo(m_program.path()).canonicalFilePath();
    }

    void servedFiles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("served");
        const QString folder = QFileInfo(m_program.path()).canonicalFilePath();
        const QString outside = QFileInfo(m_outside.path()).canonicalFilePath();
        QTest::newRow("app host, relative") << "kzw://app/res/star.svg" << true;
        QTest::newRow("page host, absolute inside") << "kzw://page" + folder + "/res/word.css" << true;
        QTest::newRow("page host, absolute outside") << "kzw://page" + outside + "/secret.svg" << false;
        // From the program folder, "res/.." leads back to it and the second ".." to its parent,
        // where the outside folder lies beside it. The address therefore names a file that exists,
        // and an empty answer can't be put down to a missing file.
        QTest::newRow("dot-dot out of the folder")
            << "kzw://app/res/../../" + QFileInfo(outside).fileName() + "/secret.svg" << false;
        QTest::newRow("link to outside") << "kzw://app/res/link.svg" << false;
        QTest::newRow("a folder") << "kzw://app/res" << false;
        QTest::newRow("missing file") << "kzw://app/res/none.png" << false;
        QTest::newRow("system file") << "kzw://page/etc/passwd" << false;
        QTest::newRow("unknown host") << "kzw://other/res/star.svg" << false;
        // The same file is there and is served under the app host, so only the scheme can make the
        // difference.
        QTest::newRow("other scheme") << "file://" + folder + "/res/star.svg" << false;
    }
    // Asks the handler directly, without a browser. An empty result from fileFor() means the
    // address is not served.
    void servedFiles() {
        QFETCH(QString, url);
        QFETCH(bool, served);
        AppSchemeHandler handler(m_program.path());
        QCOMPARE(!handler.fileFor(QUrl(url)).isEmpty(), served);
    }

    // The page's own kinds of file by suffix, whatever its case; others as the desktop names them.
    void contentTypes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("page") << "/p/res/home.html" << QByteArray("text/html");
        QTest::newRow("capital suffix") << "/p/res/STAR.SVG" << QByteArray("image/svg+xml");
        QTest::newRow("style sheet") << "/p/res/word.css" << QByteArray("text/css");
        QTest::newRow("sound") << "/p/res/word.mp3" << QByteArray("audio/mpeg");
        QTest::newRow("not in the table") << "/p/res/guide.pdf" << QByteArray("application/pdf");
        QTest::newRow("no suffix") << "/p/res/notes" << QByteArray("application/octet-stream");
        // The suffix has to come from the last part of the path. Taking everything after the last
        // dot would give "css/notes" here.
        QTest::newRow("a dot in a folder only")
            << "/p/res.css/notes" << QByteArray("application/octet-stream");
    }
    // The test creates none of these files, so the type has to be found from the path alone.
    void contentTypes() {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        QCOMPARE(contentTypeFor(path), type);
    }

    // Both pages have the same content on purpose: an address derived from the content alone would
    // come out equal.
    void eachPublishedPageHasItsOwnAddress() {
        AppSchemeHandler handler(m_program.path());
        const QUrl first = handler.publishPage("a");
        const QUrl second = handler.publishPage("a");
        QVERIFY(first != second);
        QCOMPARE(first.scheme(), QStringLiteral("kzw"));
    }

    // The prefix of a word page becomes the program folder; its picture must really load.
    void pageFilesLoadThroughTheFolderPath() {
        Browser b(m_program.path());
        const QByteArray page =
            "<html><body><img id=pic src=\"" + m_folder.toUtf8() + "/res/star.svg\"></body></html>";
        b.view.LoadHtml(page);
        QVERIFY(waitForLoad(b.view.page(), [](const QUrl& url) { return url.scheme() == "kzw"; }));
        // An image counts as complete even when loading it failed, so this only waits for the
        // attempt to end. The width after it is what proves the picture loaded; asked earlier, it
        // could still be 0.
        QTRY_COMPARE(runJavaScript(b.view.page(), "document.getElementById('pic').complete").toBool(), true);
        QCOMPARE(runJavaScript(b.view.page(), "document.getElementById('pic').naturalWidth").toInt(), 16);
    }

    void filesOutsideTheFolderDoNotLoad_data() {
        QTest::addColumn<QString>("source");
        const QString outside = QFileInfo(m_outside.path()).canonicalFilePath() + "/secret.svg";
        QTest::newRow("absolute path outside") << outside;
        QTest::newRow("file address") << "file://" + outside;
        QTest::newRow("link inside pointing out") << m_folder + "/res/link.svg";
    }
    // The page holds two pictures: "ok" from inside the folder and "pic" from the row's source.
    // With "ok" at 16 wide, a width of 0 for "pic" means that this one source was refused, not
    // that the page loads no pictures at all.
    void filesOutsideTheFolderDoNotLoad() {
        QFETCH(QString, source);
        Browser b(m_program.path());
        const QByteArray page = "<html><body><img id=ok src=\"" + m_folder.toUtf8() +
                                "/res/star.svg\">"
                                "<img id=pic src=\"" +
                                source.toUtf8() + "\"></body></html>";
        b.view.LoadHtml(page);
        QVERIFY(waitForLoad(b.view.page(), [](const QUrl& url) { return url.scheme() == "kzw"; }));
        QTRY_COMPARE(runJavaScript(b.view.page(), "document.getElementById('pic').complete && "
                                                  "document.getElementById('ok').complete")
                         .toBool(),
                     true);
        QCOMPARE(runJavaScript(b.view.page(), "document.getElementById('ok').naturalWidth").toInt(), 16);
        QCOMPARE(runJavaScript(b.view.page(), "document.getElementById('pic').naturalWidth").toInt(), 0);
    }

    // Bigger than the 2 MB that setHtml accepts, and its UTF-8 bytes arrive as they are.
    void largePageShowsWhole() {
        Browser b(m_program.path());
        QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><p>开始</p>";
        const QByteArray filler = "<p>" + QByteArray(1000, 'x') + "</p>";
        // Each filler is 1007 bytes, 1000 letters and 7 for the tags, and the loop ends at the
        // first size of 3145728 or more. The paragraph "end" comes after that, so finding its text
        // shows that the tail arrived too.
        while (page.size() < 3 * 1024 * 1024)
            page += filler;
        page += "<p id=end>结束</p></body></html>";
        b.view.LoadHtml(page);
        QVERIFY(waitForLoad(b.view.page(), [](const QUrl& url) { return url.scheme() == "kzw"; }));
        QCOMPARE(runJavaScript(b.view.page(), "document.getElementById('end').textContent").toString(),
                 QStringLiteral("结束"));
        // This length counts UTF-16 units, not bytes: the two characters of the first paragraph
        // take 6 bytes but 2 units. The closing part adds more than the 4 lost there, so the limit
        // still holds.
        QVERIFY(runJavaScript(b.view.page(), "document.documentElement.outerHTML.length").toInt() >
                3 * 1024 * 1024);
    }

    void ctrlNOpensNothing() {
        Browser b(m_program.path());
        b.view.LoadHtml("<html><body><a href=x target=_blank id=a>x</a><script>"
                        "document.addEventListener('keydown', e => { if (e.ctrlKey && e.key == 'n') "
                        "window.sawCtrlN = true; });"
                        "</script></body></html>");
        QVERIFY(waitForLoad(b.view.page(), [](const QUrl& url) { return url.scheme() == "kzw"; }));
        // The web view hands its keyboard focus to an inner widget, and key events have to be sent
        // to that one. The view itself is used when there is no such widget.
        QWidget* target = b.view.focusProxy() ? b.view.focusProxy() : &b.view;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
        // The key really reached the page, and still nothing asked for a window.
        QTRY_VERIFY(runJavaScript(b.view.page(), "window.sawCtrlN === true").toBool());
        // A request for a window would come some time after the key, so the count is read only
        // after a pause.
        QTest::qWait(200);
        QCOMPARE(b.newWindows.requests, 0);
        // A link that asks for a new window does reach the factory.
        runJavaScript(b.view.page(), "document.getElementById('a').click()");
        // This also shows that the counter is connected; without it the zero above would prove
        // little.
        QTRY_COMPARE(b.newWindows.requests, 1);
    }

private:
    // The members' order is needed: the view is given the environment and the factory at
    // construction, so both are declared before it, are built first and are destroyed after it.
    struct Browser {
        explicit Browser(const QString& folder)
            : web(folder)
            , view(web, &newWindows) {
            view.resize(400, 300);
            view.show();
        }
        WebEnvironment web;
        CountingFactory newWindows;
        WebBrowser view;
    };

    QTemporaryDir m_program;
    QTemporaryDir m_outside;
    // Set in initTestCase(), which Qt Test runs before the data functions, so rows can already use
    // it.
    QString m_folder;
};

KZW_WEB_TEST_MAIN(TestAppScheme)
#include "tst_appscheme.moc"
