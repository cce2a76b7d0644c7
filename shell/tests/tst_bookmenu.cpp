// The word books in the main window: the "词书" menu and its switch, kept for the next start, the
// import into one's own book, the list's own-book commands and the missed-words box.
#include "shell/bookcontroller.h"
#include "shell/mainwindow.h"
#include "shell/navbarpanel.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/books.h"
#include "vocabulary/vocabularysession.h"
#include "web/definitionpage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

class TestBookMenu : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon", 255), word("abide"), word("bear"), word("zeal")});
        CfgRow product; // the product's name names the default book, as the shipped one does
        product.softname = QStringLiteral("悦词坊英语六级词汇");
        writeSettingsFile(m_dir->filePath("xs.cfg"), QString::fromLatin1(TestPassword),
                          {QStringLiteral("<html><body>wordcontent</body></html>")}, {product});
        QDir(m_dir->path()).mkpath("books");
        writeWordFile(m_dir->filePath("books/cet4.cfg"), {word("abandon"), word("bake"), word("cab")});
        writeWordFile(m_dir->filePath("dict.cfg"), {word("abandon"), word("bake"), word("quay")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_window = &m_fixture->start();
    }
    void cleanup() {
        m_window = nullptr;
        m_fixture.reset();
    }

    void theMenuListsEveryBook() {
        QStringList items;
        for (QAction* item : openBooksMenu()->actions()) {
            items << (item->isSeparator() ? QStringLiteral("-")
                                          : item->text() + (item->isChecked() ? " ✓" : "") +
                                                (item->isEnabled() ? "" : " (off)"));
        }
        QCOMPARE(items, (QStringList{"六级　4 词 · 已学 0 · 重点 1 ✓", "中考（未安装） (off)",
                                     "高考（未安装） (off)", "四级　3 词 · 已学 0 · 重点 1",
                                     "考研（未安装） (off)", "雅思（未安装） (off)", "托福（未安装） (off)",
                                     "GRE（未安装） (off)", "牛津3000（未安装） (off)",
                                     "生词本　0 词 · 已学 0 · 重点 0", "-", "导入生词…"}));
    }

    // The list, its title, its count and filters and the definition caption follow the book, and the
    // next start opens it again.
    void aSwitchThroughTheMenu() {
        m_window->findChild<QAbstractButton*>("bsSkinCheckRadioBox1")->click();
        QCOMPARE(footer(), QStringLiteral("1个词条"));
        chooseBook("cet4");
        QCOMPARE(caption(), QStringLiteral("四级词汇列表"));
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QVERIFY(!m_window->findChild<QAbstractButton*>("bsSkinCheckRadioBox1")->isChecked());
        QCOMPARE(grid()->model()->index(1, WordListModel::WordColumn).data().toString(),
                 QStringLiteral("bake"));
        QCOMPARE(m_fixture->session().bookName(), QStringLiteral("四级"));
        QVERIFY(m_fixture->messages->shown.isEmpty());

        m_window = &m_fixture->start();
        QCOMPARE(caption(), QStringLiteral("四级词汇列表"));
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QVERIFY(openBooksMenu()->findChild<QAction*>("actbook_cet4")->isChecked());
    }

    // A press on a book opens it and closes the menu, by the mouse or as a screen reader presses it
    // (its accessible press action, which only triggers the item).
    void aPressOnABookClosesTheMenu_data() {
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("a click") << false;
        QTest::newRow("a screen reader's press") << true;
    }
    void aPressOnABookClosesTheMenu() {
        QFETCH(bool, screenReader);
        QVERIFY(m_fixture->show());
        auto* menu = m_window->findChild<QMenu*>("mnubooks");
        menu->popup(m_window->mapToGlobal(QPoint(40, 40)));
        QTRY_VERIFY(menu->isVisible());
        QAction* item = menu->findChild<QAction*>("actbook_cet4");
        QVERIFY(item);
        if (screenReader) {
            QAccessibleInterface* root = menu->windowHandle()->accessibleRoot();
            QAccessibleInterface* entry = nullptr;
            for (int i = 0; root && i < root->childCount(); ++i) {
                if (root->child(i)->text(QAccessible::Name).startsWith(QStringLiteral("四级")))
                    entry = root->child(i);
            }
            QVERIFY(entry && entry->actionInterface());
            entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        }
        QCOMPARE(m_fixture->session().bookName(), QStringLiteral("四级"));
        QTRY_VERIFY(!menu->isVisible());
    }

    // The gloss caption and the page's title name the open book from the moment it opens, the word
    // shown before the switch included.
    void theCaptionsNameTheBook() {
        QVERIFY(m_fixture->show());
        chooseBook("cet4");
        m_window->NextDBGrid1CellClick(1);
        web::Tfrmfirst* page = definitionPage(*m_window);
        auto* box = page->findChild<QGroupBox*>();
        QVERIFY(box);
        QCOMPARE(box->title(), QStringLiteral("【bake】四级需要掌握的词义"));
        QVERIFY2(page->windowTitle().contains("四级"), qPrintable(page->windowTitle()));
        chooseBook("mine");
        QCOMPARE(box->title(), QStringLiteral("【bake】的词义 · 生词本"));
        QVERIFY2(page->windowTitle().contains("生词本") && !page->windowTitle().contains("四级"),
                 qPrintable(page->windowTitle()));
        chooseBook("cet6");
        QCOMPARE(box->title(), QStringLiteral("【bake】六级需要掌握的词义"));
        QVERIFY2(page->windowTitle().contains("六级"), qPrintable(page->windowTitle()));
    }

    // "今日" follows every change to the open book: words imported into one's own book while it is
    // open are new words of today's round at once.
    void todayFollowsTheOwnBook() {
        QVERIFY(m_fixture->show());
        chooseBook("mine");
        auto* today = m_window->findChild<QAbstractButton*>("btntoday");
        QTRY_COMPARE(today->text(), QStringLiteral("今日 0"));
        QVERIFY(chooseImportFile("abandon\nquay\nbake\n"));
        startImport();
        QTRY_COMPARE(m_fixture->messages->shown.size(), 1);
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QTRY_COMPARE(today->text(), QStringLiteral("今日 3"));
    }

    // The words the dictionary holds go into one's own book; the rest are named back.
    void anImportThroughTheMenu() {
        QVERIFY(chooseImportFile("abandon\nquay\nnonesuch\nbake\n"));
        startImport();
        QTRY_COMPARE(m_fixture->messages->shown.size(), 1);
        const QString report = m_fixture->messages->shown.last().text;
        QVERIFY2(report.startsWith(QStringLiteral("已加入生词本 3 个单词。")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("词典中没有这 1 个单词")) && report.endsWith("nonesuch"),
                 qPrintable(report));
        chooseBook("mine");
        QCOMPARE(caption(), QStringLiteral("生词本词汇列表"));
        QCOMPARE(footer(), QStringLiteral("3个词条"));
        QCOMPARE(grid()
                     ->model()
                     ->index(0, WordListModel::SwatchColumn)
                     .data(WordListModel::LevelColorRole)
                     .toInt(),
                 255); // abandon keeps its level
    }

    // A file that is not text is refused as a whole: one message that says why, and no word added,
    // whatever words its bytes happen to spell.
    void filesThatAreNotText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QByteArray binary(64 * 1024, '\0');
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
        binary.prepend("abandon\nbake\n");
        QTest::newRow("random bytes") << binary << "空字节";
        QTest::newRow("neither UTF-8 nor GB18030") << QByteArray("abandon\n\x80\xff\nbake\n") << "GB18030";
    }
    void filesThatAreNotText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QVERIFY(chooseImportFile(bytes));
        startImport();
        QTRY_COMPARE(m_fixture->messages->shown.size(), 1);
        const MessageSpec& message = m_fixture->messages->shown.last();
        QCOMPARE(message.icon, QMessageBox::Warning);
        QVERIFY2(message.text.contains("没有导入") && message.text.contains(why), qPrintable(message.text));
        QVERIFY(!m_fixture->session().ownBook().holds("abandon"));
        QVERIFY(!m_fixture->session().ownBook().holds("bake"));
    }

    // A large file is read and looked up while the window goes on, under a progress bar; the report
    // writes its numbers as the menu does; 取消 adds nothing.
    void aLargeImport() {
        QByteArray bytes = "abandon\nbake\n";
        for (int i = 0; bytes.size() < 5 * 1024 * 1024; ++i)
            bytes += "nonesuch" + QByteArray::number(i) + '\n';
        QVERIFY(chooseImportFile(bytes));
        auto* books = m_window->findChild<BookController*>();

        // The event loop runs all along: ticks come at least every 20 ms on average.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        QElapsedTimer clock;
        clock.start();
        startImport();
        QVERIFY(books->isImporting());
        QTRY_VERIFY_WITH_TIMEOUT(!books->isImporting(), 60000);
        const qint64 took = clock.elapsed();
        QVERIFY2(ticks >= took / 20, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
        QTRY_COMPARE(m_fixture->messages->shown.size(), 1);
        const QString report = m_fixture->messages->shown.last().text;
        QVERIFY2(report.startsWith(QStringLiteral("已加入生词本 2 个单词。")), qPrintable(report.left(200)));
        QVERIFY2(QRegularExpression(QStringLiteral("词典中没有这 \\d{3},\\d{3} 个单词")).match(report).hasMatch(),
                 qPrintable(report.left(200)));

        // Again, into a fresh own book, cancelled at once.
        QVERIFY(m_fixture->session().ownBook().remove("abandon"));
        QVERIFY(m_fixture->session().ownBook().remove("bake"));
        startImport();
        auto* progress = m_window->findChild<QProgressDialog*>("dlgimportprogress");
        QVERIFY(progress);
        progress->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!books->isImporting(), 60000);
        QTest::qWait(50); // the outcome arrives through the event loop
        QCOMPARE(m_fixture->messages->shown.size(), 1);
        QVERIFY(!m_fixture->session().ownBook().holds("abandon"));
        QVERIFY(!m_fixture->session().ownBook().holds("bake"));
    }

    void theListsOwnBookCommands() {
        QMenu* menu = levelMenu(*m_window);
        QAction* add = menu->findChild<QAction*>("actaddtoown");
        QAction* remove = menu->findChild<QAction*>("actremovefromown");
        selectRow(1);
        emit menu->aboutToShow();
        QVERIFY(add->isEnabled());
        QVERIFY(!remove->isEnabled());
        add->trigger();
        emit menu->aboutToShow();
        QVERIFY(!add->isEnabled());
        QVERIFY(remove->isEnabled());
        QVERIFY(m_fixture->session().ownBook().holds("abide"));
        // In one's own book a removed word leaves the list.
        chooseBook("mine");
        QCOMPARE(footer(), QStringLiteral("1个词条"));
        selectRow(0);
        remove->trigger();
        QCOMPARE(footer(), QStringLiteral("0个词条"));
        QVERIFY(!m_fixture->session().ownBook().holds("abide"));
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

    // The review card adds its word; a word already there says so.
    void theReviewCardAddsItsWord() {
        m_fixture->session().ownBook().add(*m_fixture->session().list().rowIdOfWord("abandon"));
        QStringList states;
        whenModal(
            [&](QWidget* dialog) {
                auto* add = dialog->findChild<QPushButton*>("btnaddtoown");
                states << add->text() + (add->isEnabled() ? "" : " (off)"); // abandon
                dialog->findChild<QPushButton*>("btnreveal")->click();
                dialog->findChild<QPushButton*>("btnknown")->click();
                states << add->text() + (add->isEnabled() ? "" : " (off)"); // abide
                add->click();
                states << add->text() + (add->isEnabled() ? "" : " (off)");
                dialog->close();
            },
            "frmreview");
        m_window->findChild<QAction*>("actreview")->trigger();
        QCOMPARE(states, (QStringList{"已在生词本 (off)", "加入生词本", "已在生词本 (off)"}));
        QVERIFY(m_fixture->session().ownBook().holds("abide"));
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

    void theMissedWordsBox() {
        VocabularySession& session = m_fixture->session();
        session.levels().answer(*session.list().rowIdOfWord("zeal"), Answer::NotKnown, QDateTime::currentDateTime());
        session.levels().answer(*session.list().rowIdOfWord("bear"), Answer::Known, QDateTime::currentDateTime());
        auto* box = m_window->findChild<QAbstractButton*>("bsSkinCheckRadioBox5");
        QCOMPARE(box->text(), QStringLiteral("错题本"));
        box->click();
        QCOMPARE(footer(), QStringLiteral("1个词条"));
        QCOMPARE(grid()->model()->index(0, WordListModel::WordColumn).data().toString(),
                 QStringLiteral("zeal"));
    }

private:
    QMenu* openBooksMenu() const {
        auto* menu = m_window->findChild<QMenu*>("mnubooks");
        emit menu->aboutToShow();
        return menu;
    }
    // The file the next "导入生词…" is answered with holds `bytes`; false when it cannot be written.
    bool chooseImportFile(const QByteArray& bytes) const {
        m_fixture->importFile = m_dir->filePath("import.txt");
        QFile file(m_fixture->importFile);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    void startImport() const { openBooksMenu()->findChild<QAction*>("actimportwords")->trigger(); }
    void chooseBook(const QString& id) const {
        openBooksMenu()->findChild<QAction*>("actbook_" + id)->trigger();
    }
    WordGrid* grid() const { return m_window->findChild<WordGrid*>("NextDBGrid1"); }
    QString footer() const { return grid()->footerCaption(WordListModel::WordColumn); }
    QString caption() const { return m_window->findChild<QLabel*>("navBarCaption")->text(); }
    void selectRow(int row) const {
        grid()->setCurrentIndex(grid()->model()->index(row, WordListModel::WordColumn));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
    Tfrmmain* m_window = nullptr;
};

KZW_WEB_TEST_MAIN(TestBookMenu)
#include "tst_bookmenu.moc"
