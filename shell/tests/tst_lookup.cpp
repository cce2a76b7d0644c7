// Looking a word up while reading: a double click on a word of the definition page, of a browser
// child and of the review card shows the pop-up, whose "加入生词本" puts the word into the learner's
// own book on disk; selections that cannot be words show nothing; a screen reader reaches the
// pop-up's texts.
#include "learning/learningcontroller.h"
#include "shell/mainwindow.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "shell/wordlookupcontroller.h"
#include "shell/wordpopup.h"
#include "testsupport/accessibletree.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/mappedlibraries.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtesthelpers.h"
#include "testsupport/webtestmain.h"
#include "tools/datafiles.h"
#include "tools/ecdict.h"
#include "tools/wordnet.h"
#include "vocabulary/sqlite.h"
#include "web/browserrouter.h"
#include "web/tfrmweb.h"
#include "web/webbrowser.h"
#include "web/webenvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// The page text every kind of page shows: "went" is a form the dictionary holds only as "go".
const QString Reading = QStringLiteral("<p>She <span id=\"w\">went</span> home early.</p>");

tools::EcdictEntry dictionaryEntry(const QString& word, const QString& gloss) {
    tools::EcdictEntry e;
    e.word = word;
    e.translation = gloss;
    e.tag = QStringLiteral("zk cet4");
    e.phonetic = word == "go" ? QStringLiteral("gəu") : QString();
    if (word == "carry")
        e.exchange = QStringLiteral("d:carried/p:carried/i:carrying/3:carries");
    e.definition = QStringLiteral("v. move away from a place into another direction");
    e.examples = {{QStringLiteral("Go away before I start to cry")}};
    return e;
}

// The words in the learner's own book on disk.
QStringList ownBookWords(const QString& path) {
    QStringList words;
    if (!QFile::exists(path))
        return words;
    sql::Database book(path, sql::Database::Mode::ReadOnly);
    sql::Statement rows(book, QStringLiteral("select word from word order by rowid"));
    while (rows.step())
        words << rows.value(0).toString();
    return words;
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        WordRow reading = word("abandon");
        reading.webdetails = Reading;
        writeStores(m_dir->path(), {reading, word("bake")});
        tools::WordNetIndex wordnet;
        wordnet.lemmas = {{"go", WordNetVerb | WordNetNoun}, {"home", WordNetNoun}, {"carry", WordNetVerb}};
        wordnet.exceptions = {{"went", WordNetVerb, "go"}, {"carried", WordNetVerb, "carry"}};
        tools::writeDictionary(m_dir->filePath("dict.cfg"),
                               {dictionaryEntry("don't", "不要"), dictionaryEntry("go", "v. 去, 走"),
                                dictionaryEntry("home", "n. 家"), dictionaryEntry("well", "adv. 好"),
                                dictionaryEntry("well-known", "a. 众所周知的"),
                                dictionaryEntry("carry", "v. 携带, 运送"),
                                dictionaryEntry("carried", "a. 入神的；被运的")},
                               {}, wordnet);
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->parts.progressPath = m_dir->filePath("history/progress.db");
        m_window = &m_fixture->start();
    }
    void cleanup() {
        m_window = nullptr;
        m_fixture.reset();
    }

    // The first look-up answered loads the spelling suggestions on a worker thread: the first word
    // not found does not wait for them. (First of the tests: later ones load the suggestions too.)
    void spellingIsLoadedAhead() {
        QVERIFY(m_fixture->show());
        WordLookupController& lookup = *m_window->findChild<WordLookupController*>();
        QVERIFY(!libraryMapped("libhunspell"));
        lookup.lookUp(QStringLiteral("home"), QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        QVERIFY(lookup.spellingPrepared());
        QTRY_VERIFY_WITH_TIMEOUT(libraryMapped("libhunspell"), 10000);
    }

    // Each page kind: double click → the pop-up with the gloss → "加入生词本" → on disk.
    void definitionPage() {
        QVERIFY(m_fixture->show());
        auto* grid = m_window->findChild<WordGrid*>();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, WordListModel::WordColumn)).center());
        web::WebBrowser* page = pageBrowser(m_window);
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(page), 15000);
        lookUpAndAdd(page);
    }

    void browserChild() {
        QVERIFY(m_fixture->show());
        LocalHttpServer server;
        server.setPage("/read", "<html><body>" + Reading.toStdString() + "</body></html>");
        web::Tfrmweb* child = router(*m_window).openInFront();
        child->browser()->Navigate(server.url("read"));
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(child->browser()), 15000);
        lookUpAndAdd(child->browser());
    }

    void reviewCard() {
        QVERIFY(m_fixture->show());
        bool done = false;
        whenModal(
            [&](QWidget* dialog) {
                dialog->findChild<QAbstractButton*>("btnreveal")->click();
                auto* card = dialog->findChild<web::WebBrowser*>("wbcard");
                QTRY_VERIFY_WITH_TIMEOUT(pageShows(card), 15000);
                lookUpAndAdd(card);
                QCOMPARE(popup()->window()->parentWidget(), dialog); // in front of the dialog
                done = true;
                dialog->close();
            },
            QStringLiteral("frmreview"));
        learning(*m_window).ReviewClick(false);
        QVERIFY(done);
    }

    // Selections that cannot be words show nothing; words with an apostrophe or a hyphen are found.
    void selections_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("shown"); // the headword; empty: no pop-up
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << " \t\n "
                                << "";
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('a')) << "";
        QTest::newRow("Chinese and English") << "go 去"
                                             << "";
        QTest::newRow("markup") << "<script>alert(1)</script>"
                                << "";
        QTest::newRow("SQL") << "go'; drop table word; --"
                             << "";
        QTest::newRow("outside the BMP") << QString::fromUtf8("go\xF0\x9F\x98\x80") << "";
        QTest::newRow("apostrophe") << "don’t"
                                    << "don't";
        QTest::newRow("hyphen") << "well-known"
                                << "well-known";
        QTest::newRow("capitals and blanks") << "  Went "
                                             << "go";
        QTest::newRow("unknown") << "qzxv"
                                 << "qzxv";
    }
    void selections() {
        QFETCH(QString, selection);
        QFETCH(QString, shown);
        QVERIFY(m_fixture->show());
        WordLookupController& lookup = *m_window->findChild<WordLookupController*>();
        lookup.lookUp(selection, QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        QCOMPARE(lookup.popup() && lookup.popup()->isVisible(), !shown.isEmpty());
        if (shown.isEmpty())
            return;
        QVERIFY(popupLabel("popupWord")->text().startsWith(shown));
        QCOMPARE(popupLabel("popupNotFound")->isVisible(), shown == "qzxv");
        QTest::keyClick(lookup.popup(), Qt::Key_Escape);
        QVERIFY(!lookup.popup()->isVisible());
    }

    // A word that is an entry of its own and a form of another shows the other first, with how they
    // relate, and its own entry below; each "加入生词本" names the word it adds.
    void aFormThatIsAnEntry() {
        QVERIFY(m_fixture->show());
        WordLookupController& lookup = *m_window->findChild<WordLookupController*>();
        lookup.lookUp(QStringLiteral("carried"), QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        QVERIFY(popup()->isVisible());
        QCOMPARE(popupLabel("popupWord")->text(), QStringLiteral("carry"));
        QCOMPARE(popupLabel("popupRelation")->text(), QStringLiteral("carried 是 carry 的过去式、过去分词"));
        QCOMPARE(popupLabel("popupGloss")->text(), QStringLiteral("v. 携带, 运送"));
        QCOMPARE(popupLabel("popupFormWord")->text(), QStringLiteral("carried"));
        QCOMPARE(popupLabel("popupFormGloss")->text(), QStringLiteral("a. 入神的；被运的"));
        auto* addBase = popup()->findChild<QAbstractButton*>("popupOwnBook");
        auto* addForm = popup()->findChild<QAbstractButton*>("popupFormOwnBook");
        QCOMPARE(addBase->text(), QStringLiteral("加入生词本：carry"));
        QCOMPARE(addForm->text(), QStringLiteral("加入生词本：carried"));
        const QString ownBook = m_dir->filePath("history/mine.cfg");
        addForm->click();
        QCOMPARE(ownBookWords(ownBook), QStringList{"carried"});
        QCOMPARE(addForm->text(), QStringLiteral("已在生词本：carried"));
        QVERIFY(addBase->isEnabled());
        addBase->click();
        QCOMPARE(ownBookWords(ownBook), (QStringList{"carried", "carry"}));
        const QStringList names = namesBelow(QAccessible::queryAccessibleInterface(popup()));
        for (const QString& text : {QStringLiteral("carried 是 carry 的过去式、过去分词"),
                                    QStringLiteral("a. 入神的；被运的"), QStringLiteral("已在生词本：carry")})
            QVERIFY2(names.contains(text), qPrintable(names.join(" | ")));

        // A form that is no entry says what it is a form of; one word, one plain button.
        lookup.lookUp(QStringLiteral("went"), QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        QCOMPARE(popupLabel("popupRelation")->text(), QStringLiteral("went 是 go 的变化形式"));
        QCOMPARE(addBase->text(), QStringLiteral("加入生词本"));
        QVERIFY(!popupLabel("popupFormWord")->isVisible());
    }

    // A double click on either part of a hyphenated word looks up the whole where the dictionary
    // has it, the part clicked where it does not.
    void hyphenatedWords_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<double>("where"); // across the element's box, 0 to 1
        QTest::addColumn<QString>("shown");
        const QString known = QStringLiteral("<p>A <span id=\"w\">well-known</span> fact.</p>");
        QTest::newRow("the first part") << known << 0.2 << "well-known";
        QTest::newRow("the last part") << known << 0.8 << "well-known";
        QTest::newRow("a whole the dictionary lacks")
            << QStringLiteral("<p>It goes <span id=\"w\">well-carried</span> on.</p>") << 0.15 << "well";
    }
    void hyphenatedWords() {
        QFETCH(QString, page);
        QFETCH(double, where);
        QFETCH(QString, shown);
        QVERIFY(m_fixture->show());
        LocalHttpServer server;
        server.setPage("/read", "<html><body>" + page.toStdString() + "</body></html>");
        web::Tfrmweb* child = router(*m_window).openInFront();
        child->browser()->Navigate(server.url("read"));
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(child->browser()), 15000);
        doubleClick(child->browser(), where);
        QTRY_VERIFY_WITH_TIMEOUT(popup() && popup()->isVisible(), 10000);
        QVERIFY2(popupLabel("popupWord")->text().startsWith(shown), qPrintable(popupLabel("popupWord")->text()));
    }

    // A page makes its channel to the program at its first look-up. Each look-up, the first one and
    // those after it, crosses exactly once, in order.
    void everyLookUpOfAPageCrossesOnce() {
        QVERIFY(m_fixture->show());
        LocalHttpServer server;
        // Two words far apart, so the second double click starts a click count of its own.
        server.setPage("/read", "<html><body><p>She <span id=\"w\">went</span> home.</p>"
                                "<p style=\"margin-top: 200px\">Then she <span id=\"v\">left</span>.</p>"
                                "</body></html>");
        web::Tfrmweb* child = router(*m_window).openInFront();
        child->browser()->Navigate(server.url("read"));
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(child->browser()), 15000);
        const QPoint first = pointOf(child->browser(), 0.5), second = pointOf(child->browser(), 0.5, "v");
        QVERIFY(!first.isNull() && !second.isNull());
        // Counted here alone: a pop-up would take the mouse from the page.
        QObject::disconnect(&m_fixture->web(), &web::WebEnvironment::lookupRequested, nullptr, nullptr);
        QSignalSpy asked(&m_fixture->web(), &web::WebEnvironment::lookupRequested);
        doubleClickAt(child->browser(), first);
        doubleClickAt(child->browser(), second);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 10000);
        doubleClickAt(child->browser(), first);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 3, 10000);
        QTest::qWait(200);
        QStringList words;
        for (const QList<QVariant>& request : asked)
            words << request.at(1).toString();
        QCOMPARE(words, (QStringList{"went", "left", "went"}));
    }

    // The page's context menu offers "查词" only for a selection that can be a word.
    void contextMenuOffersOnlyWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offered");
        QTest::newRow("a word") << "apple" << true;
        QTest::newRow("Chinese") << "苹果" << false;
        QTest::newRow("an emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << false;
        QTest::newRow("digits") << "2026" << false;
        QTest::newRow("markup as text") << "&lt;b&gt;" << false;
    }
    void contextMenuOffersOnlyWords() {
        QFETCH(QString, text);
        QFETCH(bool, offered);
        QVERIFY(m_fixture->show());
        LocalHttpServer server;
        server.setPage("/read", "<html><body><p>Read <span id=\"w\">" + text.toStdString() +
                                    "</span> here.</p></body></html>");
        web::Tfrmweb* child = router(*m_window).openInFront();
        web::WebBrowser* page = child->browser();
        page->Navigate(server.url("read"));
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(page), 15000);
        QVERIFY(runJavaScript(page->page(), "(function () {"
                                            "  var range = document.createRange();"
                                            "  range.selectNodeContents(document.getElementById('w'));"
                                            "  var selection = window.getSelection();"
                                            "  selection.removeAllRanges();"
                                            "  selection.addRange(range);"
                                            "  return selection.toString().length > 0;"
                                            "})()")
                    .toBool());
        const QPoint point = pointOf(page, 0.5);
        QWindow* window = page->window()->windowHandle();
        const QPoint inWindow = page->mapTo(page->window(), point);
        QTest::mouseMove(window, inWindow);
        QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->findChild<QAction*>("lookUpSelection") != nullptr, offered);
        menu->close();
    }

    // Every text of the pop-up reads at 4.5:1 at least, suggestions look like links, and nothing it
    // hides keeps the text of an earlier look-up.
    void popupReadsWellAndHoldsNothingStale_data() {
        QTest::addColumn<QStringList>("lookups");
        QTest::addColumn<QStringList>("stale"); // what the earlier look-ups showed: no text begins so
        QTest::newRow("found, then not found") << QStringList{"went", "qzxv"}
                                               << QStringList{"v. 去, 走", "未标记", "例句", "go"};
        QTest::newRow("not found, then found") << QStringList{"qzxv", "home"} << QStringList{"没有找到", "qzxv"};
        QTest::newRow("two entries, then one")
            << QStringList{"carried", "home"} << QStringList{"a. 入神的", "carried", "加入生词本：", "v. 携带"};
    }
    void popupReadsWellAndHoldsNothingStale() {
        QFETCH(QStringList, lookups);
        QFETCH(QStringList, stale);
        QVERIFY(m_fixture->show());
        WordLookupController& lookup = *m_window->findChild<WordLookupController*>();
        for (const QString& word : lookups)
            lookup.lookUp(word, QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        WordPopup* shown = popup();
        const QColor background = shown->palette().color(shown->backgroundRole());
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->isVisible()) {
                QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName() + ": " + label->text()));
                continue;
            }
            const double ratio = contrastRatio(label->palette().color(label->foregroundRole()), background);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(label->objectName()).arg(ratio)));
        }
        for (QAbstractButton* suggestion : shown->findChildren<QAbstractButton*>("popupSuggestion")) {
            QVERIFY(suggestion->font().underline() || suggestion->styleSheet().contains("underline"));
            QCOMPARE(suggestion->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(contrastRatio(suggestion->palette().color(QPalette::ButtonText), background) >= 4.5);
        }
        // What a screen reader that does not skip hidden items finds.
        const QStringList names = namesBelow(QAccessible::queryAccessibleInterface(shown));
        for (const QString& name : names) {
            for (const QString& old : stale)
                QVERIFY2(!name.startsWith(old), qPrintable(name));
        }
    }

    // A look-up asked at a bare point (the context menu's, or a word without a box) keeps its place.
    void aPointKeepsItsPlace() {
        QVERIFY(m_fixture->show());
        web::WebBrowser* page = pageBrowser(m_window);
        QSignalSpy asked(&m_fixture->web(), &web::WebEnvironment::lookupRequested);
        page->requestLookup(QStringLiteral("went"), QRectF(50, 20, 0, 0));
        QCOMPARE(asked.size(), 1);
        const QRect anchor = asked.first().at(2).toRect();
        const QPoint expected =
            page->mapToGlobal(QPoint(qRound(50 * page->zoomFactor()), qRound(20 * page->zoomFactor())));
        QCOMPARE(anchor.topLeft(), expected);
        QVERIFY(popup() && popup()->isVisible());
    }

    // A screen reader walks down from the pop-up's window to every text it shows.
    void screenReaderReachesThePopup() {
        QVERIFY(m_fixture->show());
        WordLookupController& lookup = *m_window->findChild<WordLookupController*>();
        lookup.lookUp(QStringLiteral("went"), QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(30, 16)));
        QVERIFY(lookup.popup()->isVisible());
        const QStringList names = namesBelow(QAccessible::queryAccessibleInterface(lookup.popup()));
        for (const QString& text :
             {QStringLiteral("go  [gəu]"), QStringLiteral("中考 · 四级"), QStringLiteral("v. 去, 走"),
              QStringLiteral("例句\nGo away before I start to cry"), QStringLiteral("未标记 · 尚未复习"),
              QStringLiteral("朗读"), QStringLiteral("加入生词本")})
            QVERIFY2(names.contains(text), qPrintable(names.join(" | ")));
    }

private:
    WordPopup* popup() const {
        auto* lookup = m_window->findChild<WordLookupController*>();
        return lookup ? lookup->popup() : nullptr;
    }
    QLabel* popupLabel(const char* name) const { return popup()->findChild<QLabel*>(QLatin1String(name)); }

    static bool pageShows(web::WebBrowser* page) {
        return runJavaScript(page->page(), "document.getElementById('w') !== null", 2000).toBool();
    }

    // The point `where` across the box of the page's element `element` (0 to 1), in the view; null
    // when the page has no such element.
    static QPoint pointOf(web::WebBrowser* page, double where, const QString& element = QStringLiteral("w")) {
        const QVariantList at =
            runJavaScript(page->page(),
                          QStringLiteral("(function () {"
                                         "  var box = document.getElementById('%2').getBoundingClientRect();"
                                         "  return [box.left + box.width * %1, box.top + box.height / 2];"
                                         "})()")
                              .arg(where)
                              .arg(element))
                .toList();
        if (at.size() != 2)
            return {};
        const qreal zoom = page->zoomFactor();
        return QPoint(qRound(at[0].toDouble() * zoom), qRound(at[1].toDouble() * zoom));
    }

    // Double-clicks the element "w" of the page at `where` across its box (0 to 1); returns the
    // point, in the view.
    static QPoint doubleClick(web::WebBrowser* page, double where = 0.5) {
        const QPoint point = pointOf(page, where);
        if (!point.isNull())
            doubleClickAt(page, point);
        return point;
    }

    // A double click as the desktop delivers it, through the window the page is in.
    static void doubleClickAt(web::WebBrowser* page, const QPoint& point) {
        QWindow* window = page->window()->windowHandle();
        const QPoint inWindow = page->mapTo(page->window(), point);
        QTest::mouseMove(window, inWindow);
        QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    }

    void lookUpAndAdd(web::WebBrowser* page) {
        const QPoint point = doubleClick(page);
        QVERIFY(!point.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(popup() && popup()->isVisible(), 10000);
        QCOMPARE(popupLabel("popupGloss")->text(), QStringLiteral("v. 去, 走"));
        QVERIFY(popupLabel("popupWord")->text().startsWith("go"));
        // Beside the word it was asked for.
        QVERIFY(qAbs(popup()->y() - (page->mapToGlobal(point).y())) < 60);

        const QString ownBook = m_dir->filePath("history/mine.cfg");
        QVERIFY(!ownBookWords(ownBook).contains("go"));
        auto* add = popup()->findChild<QAbstractButton*>("popupOwnBook");
        QCOMPARE(add->text(), QStringLiteral("加入生词本"));
        add->click();
        QCOMPARE(ownBookWords(ownBook), QStringList{"go"});
        QCOMPARE(add->text(), QStringLiteral("已在生词本"));
        QVERIFY(!add->isEnabled());
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

KZW_WEB_TEST_MAIN(TestLookup)
#include "tst_lookup.moc"
