// What a screen reader finds: every text the learner sees, reached by walking the accessible tree.
#include "shell/mainwindow.h"
#include "shell/qtlanguage.h"
#include "shell/wordgrid.h"
#include "testsupport/accessibletree.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDate>
#include <QWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// Returns Qt's own interface for the object, or null if it has none. Qt caches and owns these
// interfaces, so callers must not delete them.
QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// One main window serves all the rows and scenes, so whatever a scene changes must be put back
// before the next row runs. The counts in the rows rely on that.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // As the program does at start.
        QCOMPARE(installQtTranslations(*qApp, QLocale::c()), QStringList({"qtbase_zh_CN", "qtwebengine_zh_CN"}));
        // Four words, three with a level and "zeal" without one. The expected texts follow from
        // this: 4 in total, 2 under A ("abandon", "abide"), 1 at level one, 3 marked in the book
        // menu. "zeal" comes last and so sits in row 3 of the grid.
        writeStores(m_dir.path(),
                    {word("abandon", 255), word("abide", 7829503), word("bear", 13158655), word("zeal")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir.path());
        m_fixture->connection->connectedState = 0;
        m_fixture->start();
        QVERIFY(m_fixture->show());
    }
    // Ends the window while its folder still exists; the folder goes only when the test object
    // does.
    void cleanupTestCase() { m_fixture.reset(); }

    // What a screen reader finds, walking down from the application as AT-SPI does: the top-level
    // window named `window`, then only child(i) / childCount(). Each scene puts the program in a
    // state first (a filter, an open menu, a review card, the progress window).
    void reachableByNavigation_data() {
        // The scene is a key that reachableByNavigation() or enter() turns into actions, the
        // window is an object name, and the text must equal a whole accessible name or value: a
        // part of one does not count.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("text");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("footer: the total") << "start" << "frmmain" << "合计";
        QTest::newRow("footer: the count at start") << "start" << "frmmain" << "4个词条";
        QTest::newRow("footer: the count after a letter") << "letter a" << "frmmain" << "2个词条";
        QTest::newRow("footer: the count after a level") << "level one" << "frmmain" << "1个词条";
        QTest::newRow("grid: a word") << "start" << "frmmain" << "abandon";
        QTest::newRow("grid: level one swatch") << "start" << "frmmain" << "一级重点记忆";
        QTest::newRow("grid: level two swatch") << "start" << "frmmain" << "二级重点记忆";
        QTest::newRow("grid: level three swatch") << "start" << "frmmain" << "三级重点记忆";
        QTest::newRow("panel caption") << "start" << "frmmain" << "六级词汇列表";
        QTest::newRow("letter box") << "start" << "frmmain" << "全部词汇";
        QTest::newRow("button: home (icon only)") << "start" << "frmmain" << "主页";
        QTest::newRow("button: look-up") << "start" << "frmmain" << "在线查词";
        QTest::newRow("button: export") << "start" << "frmmain" << "导出词汇";
        QTest::newRow("button: exit") << "start" << "frmmain" << "退出";
        QTest::newRow("level box") << "start" << "frmmain" << "全部重点记忆";
        QTest::newRow("level menu: one") << "level menu" << "bsSkinPopupMenu1" << "设置为一级重点";
        QTest::newRow("level menu: two") << "level menu" << "bsSkinPopupMenu1" << "设置为二级重点";
        QTest::newRow("level menu: three") << "level menu" << "bsSkinPopupMenu1" << "设置为三级重点";
        QTest::newRow("level menu: none") << "level menu" << "bsSkinPopupMenu1" << "解除重点记忆";
        // The list's pop-up menu is no child of the application's: it is reached down from the window.
        QTest::newRow("level menu from the window: one") << "level menu" << "frmmain" << "设置为一级重点";
        QTest::newRow("level menu from the window: add to one's own book")
            << "level menu" << "frmmain" << "加入生词本";
        QTest::newRow("level menu from the window: remove") << "level menu" << "frmmain" << "从生词本删除";
        QTest::newRow("level menu: add to one's own book") << "level menu"
                                                           << "bsSkinPopupMenu1"
                                                           << "加入生词本";
        QTest::newRow("level menu: remove from it") << "level menu"
                                                    << "bsSkinPopupMenu1"
                                                    << "从生词本删除";
        QTest::newRow("box: missed words") << "start"
                                           << "frmmain"
                                           << "错题本";
        // The ideographic space after the book's name belongs to the expected text. The 3 counts
        // the words stored with a level.
        QTest::newRow("book menu: the open book") << "book menu"
                                                  << "mnubooks"
                                                  << "六级　4 词 · 已学 0 · 重点 3";
        QTest::newRow("book menu: one's own book") << "book menu"
                                                   << "mnubooks"
                                                   << "生词本　0 词 · 已学 0 · 重点 0";
        QTest::newRow("book menu: import") << "book menu"
                                           << "mnubooks"
                                           << "导入生词…";
        QTest::newRow("review card: add to one's own book") << "review"
                                                            << "frmreview"
                                                            << "加入生词本";
        QTest::newRow("review card: the word") << "review" << "frmreview" << "abandon";
        QTest::newRow("review card: reveal") << "review" << "frmreview" << "显示释义 (空格)";
        QTest::newRow("review card: known") << "review" << "frmreview" << "认识 (1)";
        QTest::newRow("review card: not known") << "review" << "frmreview" << "不认识 (2)";
        QTest::newRow("review card: hard") << "review" << "frmreview" << "模糊 (3)";
        QTest::newRow("review card: easy") << "review" << "frmreview" << "简单 (4)";
        QTest::newRow("review card: stop") << "review" << "frmreview" << "结束 (Esc)";
        // The button's accessible name carries the count: none of the four words has been studied,
        // so all four are in today's round.
        QTest::newRow("button: today's round with its count") << "start" << "frmmain" << "今日复习，4 个单词";
        QTest::newRow("box: dictation") << "start" << "frmmain" << "默写";
        QTest::newRow("dictation card: the spelling box") << "dictation" << "frmreview" << "拼写";
        QTest::newRow("dictation card: the check") << "dictation" << "frmreview" << "检查 (回车)";
        // Qt's own standard buttons read in Chinese, like the program's texts.
        QTest::newRow("sync settings: Qt's OK") << "sync settings" << "frmsyncsettings" << "确定";
        QTest::newRow("sync settings: Qt's Cancel") << "sync settings" << "frmsyncsettings" << "取消";
        // The review rows above close their card without answering it, so there is still no review
        // record when this row runs.
        QTest::newRow("progress: true retention")
            << "progress" << "frmprogress" << "近 30 天还没有到期单词的复习记录；目标记忆率 90%。";
        QTest::newRow("progress: the schedule table") << "progress" << "frmprogress" << "今后每天到期的单词数";
        QTest::newRow("progress: the table") << "progress" << "frmprogress" << "每天的学习进度";
        QTest::newRow("progress: today's row") << "progress" << "frmprogress" << today;
    }
    void reachableByNavigation() {
        QFETCH(QString, scene);
        QFETCH(QString, window);
        QFETCH(QString, text);
        QStringList names;
        if (scene == "review" || scene == "dictation" || scene == "sync settings") {
            // The local `window` is the row's object name and hides the method window(), hence
            // `this->`.
            auto* dictation = this->window().findChild<QAbstractButton*>("chkdictation");
            // Review and dictation open through the same action; this box decides which card
            // appears.
            dictation->setChecked(scene == "dictation");
            // Set up before the action is triggered, because a modal dialog keeps trigger() from
            // returning until it closes. The names are collected while it is open, and closing it
            // lets the test go on.
            whenModal([&](QWidget* dialog) {
                names = namesInWindow(window);
                dialog->close();
            }, window);
            this->window().findChild<QAction*>(scene == "sync settings" ? "actsyncsettings" : "actreview")->trigger();
            // Cleared again for the later rows, which share this window.
            dictation->setChecked(false);
        } else {
            // These scenes leave control with the test while their window or menu is open, so the
            // names can be read between entering and undoing.
            const auto undo = enter(scene);
            names = namesInWindow(window);
            // Undone before any check: a failing QVERIFY2 returns from the function at once and
            // would leave the menu or filter in place for the next row.
            undo();
        }
        QVERIFY2(names.contains(text), qPrintable(names.join(" | ")));
        // The start state must be back, with the whole list chosen and all four words shown;
        // otherwise the next row would count from a filtered list.
        QCOMPARE(this->window().findChild<QComboBox*>("letters1")->currentText(), "全部词汇");
        QCOMPARE(this->window().findChild<WordGrid*>("NextDBGrid1")->model()->rowCount(), 4);
    }

    // The swatch of a word without a level reads as nothing, and the hidden check-box column is not
    // read at all.
    void gridReadsOnlyWhatItShows() {
        auto* grid = window().findChild<WordGrid*>("NextDBGrid1");
        QAccessibleTableInterface* table = accessibleOf(grid)->tableInterface();
        QVERIFY(table);
        const QStringList names = namesBelow(accessibleOf(grid));
        // A check-box cell would read as one of these two words, so either of them among the names
        // means the hidden column is being read.
        QVERIFY2(!names.contains("False") && !names.contains("True"), qPrintable(names.join(" | ")));
        QCOMPARE(table->rowCount(), 4);
        // Row 3 is "zeal", the word without a level, and column 1 holds the swatch.
        QAccessibleInterface* noLevel = table->cellAt(3, 1);
        QVERIFY(noLevel);
        QCOMPARE(noLevel->text(QAccessible::Name), QString());
    }

private:
    Tfrmmain& window() const { return m_fixture->window(); }

    // Every name and value below the top-level window named `name`, reached from the application's
    // interface through child() alone; the window's own object name only picks which one to walk.
    static QStringList namesInWindow(const QString& name) {
        // Tries the application's children first, then the open pop-ups. The window's own name is
        // added to those below it, and an empty list means no window of that name was found.
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; application && i < application->childCount(); ++i) {
            QAccessibleInterface* top = application->child(i);
            // An interface may stand for something that is no QObject, so object() is tested
            // before its name is read.
            if (top && top->object() && top->object()->objectName() == name)
                return namesBelow(top) << top->text(QAccessible::Name);
        }
        // A pop-up menu is not listed under the application: the bridge learns of it from the
        // event it sends when it opens, which carries the window's root interface.
        for (QWindow* popup : QGuiApplication::topLevelWindows()) {
            // A menu that has been closed can keep its window, so only visible pop-ups count.
            QAccessibleInterface* top = popup->isVisible() && popup->type() == Qt::Popup
                                            ? popup->accessibleRoot()
                                            : nullptr;
            if (top && top->object() && top->object()->objectName() == name)
                return namesBelow(top) << top->text(QAccessible::Name);
        }
        return {};
    }

    // Puts the program into a scene's state; the returned step takes it back out.
    std::function<void()> enter(const QString& scene) {
        // The returned steps run after this function has ended, so they capture the widget
        // pointers by value. A scene with no branch here, such as "start", changes nothing and
        // gets an empty step.
        auto* letters = window().findChild<QComboBox*>("letters1");
        if (scene == "letter a") {
            letters->setCurrentText("A");
            return [letters] { letters->setCurrentIndex(0); };
        }
        if (scene == "level one") {
            // click() acts like a press by the learner and emits clicked(), which setChecked()
            // would not.
            window().findChild<QAbstractButton*>("bsSkinCheckRadioBox1")->click();
            // Choosing a letter list again drops the level filter.
            return [letters] {
                // The box already stands at index 0, and setting the same index again emits no
                // change. Going to 1 and back to 0 makes it a real choice.
                letters->setCurrentIndex(1);
                letters->setCurrentIndex(0);
            };
        }
        if (scene == "level menu") {
            auto* menu = window().findChild<QMenu*>("bsSkinPopupMenu1");
            // popup() returns at once, where exec() would block until the menu closed.
            menu->popup(window().mapToGlobal(QPoint(50, 50)));
            // If the menu does not show within the default wait, there is nothing to hide
            // afterwards.
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
                return [] {};
            return [menu] { menu->hide(); };
        }
        if (scene == "book menu") {
            auto* menu = window().findChild<QMenu*>("mnubooks");
            menu->popup(window().mapToGlobal(QPoint(50, 50)));
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
                return [] {};
            return [menu] { menu->hide(); };
        }
        if (scene == "progress") {
            window().findChild<QAction*>("actprogress")->trigger();
            return [] {
                // The progress window is a top-level widget of its own, so it is looked up by
                // object name when the scene is undone. The list is a copy, so closing a window
                // inside the loop does not disturb it.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == "frmprogress")
                        top->close();
            };
        }
        return [] {};
    }

    // Declared before the fixture, so it is destroyed after it: the folder is deleted with this
    // member and must outlast the window using it.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
