// The main window's start-up sequence, its failure states, its layout and the request to come forward.
#include "../../net/tests/fakeconnectionlayer.h"
#include "recordingmessages.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "testsupport/fixtures.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/wordquery.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

enum class Failure { None, NoWordFile, NoSettingsFile, WrongKey, NullFirstPageUrl, EmptyShortName, EmptyWordTable };

struct Started {
    std::unique_ptr<Tfrmmain> window;
    std::shared_ptr<RecordingMessages> messages;
    std::shared_ptr<FakeConnectionLayer> connection;
    int announcements = 0;
};

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void startUp_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("gridRows");
        QTest::addColumn<QString>("panelCaption");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("currentSql");
        QTest::addColumn<QStringList>("settings"); // template, name, short name, version, home page
        const QString sql = QStringLiteral("select   * from word\r\n");
        const QString page = QStringLiteral("<html><body>wordcontent</body></html>");
        const QStringList full = {page, "悦词坊测试", "六级", "1.3", "http://127.0.0.1/home.html"};
        QTest::newRow("normal") << Failure::None << 0 << 3 << "六级词汇列表" << "3个词条" << sql << full;
        QTest::newRow("empty word table") << Failure::EmptyWordTable << 0 << 0 << "六级词汇列表" << "0个词条" << sql << full;
        QTest::newRow("empty short name") << Failure::EmptyShortName << 0 << 3 << "词汇列表" << "3个词条" << sql
                                          << QStringList{page, "悦词坊测试", "", "1.3", "http://127.0.0.1/home.html"};
        QTest::newRow("wd.cfg missing") << Failure::NoWordFile << 1 << 0 << "六级词汇列表" << "" << ""
                                        << QStringList{"", "", "", "", ""};
        QTest::newRow("xs.cfg missing") << Failure::NoSettingsFile << 1 << 3 << "六级词汇列表" << "" << ""
                                        << QStringList{"", "", "", "", ""};
        QTest::newRow("xs.cfg with another key") << Failure::WrongKey << 1 << 3 << "六级词汇列表" << "" << ""
                                                 << QStringList{"", "", "", "", ""};
        QTest::newRow("null firstpageurl") << Failure::NullFirstPageUrl << 1 << 3 << "六级词汇列表" << "" << ""
                                           << QStringList{page, "悦词坊测试", "六级", "1.3", ""};
    }
    void startUp() {
        QFETCH(Failure, failure);
        QFETCH(int, messages);
        QFETCH(int, gridRows);
        QFETCH(QString, panelCaption);
        QFETCH(QString, footer);
        QFETCH(QString, currentSql);
        QFETCH(QStringList, settings);

        Started s = start(failure, /*online=*/true);
        Tfrmmain& w = *s.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("悦词坊"));
        QCOMPARE(s.messages->shown.size(), messages);
        if (messages) {
            QCOMPARE(s.messages->shown.first().text, QStringLiteral("运行期间发生错误，但可以继续"));
            QCOMPARE(s.messages->shown.first().caption, QStringLiteral("提示"));
        }
        QCOMPARE(grid(w)->model()->rowCount(), gridRows);
        QCOMPARE(w.findChild<QLabel*>("navBarCaption")->text(), panelCaption);
        QCOMPARE(grid(w)->footerCaption(3), footer);
        QCOMPARE(grid(w)->footerCaption(0), QStringLiteral("合计"));
        QCOMPARE(w.currentSql(), currentSql);
        QCOMPARE((QStringList{w.pageTemplate(), w.softName(), w.softShortName(), w.softVersion(), w.firstPageUrl()}),
                 settings);
        // The announcement step runs only after a complete start on a connected machine.
        QCOMPARE(s.announcements, messages ? 0 : 1);
        QVERIFY(!w.bannerVisible());
    }

    void offlineStartSkipsAnnouncementSilently() {
        Started s = start(Failure::None, /*online=*/false);
        QCOMPARE(s.announcements, 0);
        QVERIFY(s.messages->shown.isEmpty());
        // Building the window dialled once, unattended.
        QCOMPARE(s.connection->dialFlags, QList<int>{2});
        QCOMPARE(grid(*s.window)->footerCaption(3), QStringLiteral("3个词条"));
    }

    void failingAnnouncementShowsTheMessage() {
        Started s = start(Failure::None, true, [](Tfrmmain&) { throw std::runtime_error("no announcement"); });
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(grid(*s.window)->footerCaption(3), QStringLiteral("3个词条"));
        QCOMPARE(s.window->currentSql(), QStringLiteral("select   * from word\r\n"));
    }

    void startupMessageBox() {
        auto box = makeMessageBox(startupErrorMessage(), nullptr);
        QCOMPARE(box->text(), QStringLiteral("运行期间发生错误，但可以继续"));
        QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void layoutAndInitialState() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        for (const char* name : {"bsSkinMainMenuBar1", "bsSkinToolBar1", "bsSkinSpeedButton1", "bar1", "pnlleft",
                                 "AdvNavBar1", "AdvNavBarPanel1", "letters1", "NextDBGrid1", "RzPanel2",
                                 "RzToolbarButton1", "RzPanel1", "bsSkinCheckRadioBox1", "bsSkinCheckRadioBox2",
                                 "bsSkinCheckRadioBox3", "bsSkinCheckRadioBox4", "bsSkinStatusBar1", "N1", "N2", "N3",
                                 "N6", "N9"})
            QVERIFY2(w.findChild<QObject*>(name), name);
        auto* letters = w.findChild<QComboBox*>("letters1");
        QCOMPARE(letters->count(), 27);
        QCOMPARE(letters->itemText(0), QStringLiteral("全部词汇"));
        QCOMPARE(letters->itemText(26), QStringLiteral("Z"));
        QCOMPARE(letters->currentText(), QStringLiteral("全部词汇"));
        QVERIFY(letters->isEditable());
        QCOMPARE(letters->maxVisibleItems(), 8);
        const QStringList captions = {"一级重点记忆", "二级重点记忆", "三级重点记忆", "全部重点记忆"};
        for (int i = 0; i < 4; ++i) {
            auto* box = w.findChild<QRadioButton*>(QStringLiteral("bsSkinCheckRadioBox%1").arg(i + 1));
            QCOMPARE(box->text(), captions[i]);
            QVERIFY(!box->isChecked());
        }
        QVERIFY(w.findChild<QTabBar*>("bar1")->isHidden());
        QCOMPARE(w.findChild<QAbstractButton*>("bsSkinSpeedButton1")->text(), QStringLiteral("退出"));
        QCOMPARE(w.findChild<QAbstractButton*>("RzToolbarButton1")->text(), QStringLiteral("导出词汇"));
        QCOMPARE(w.menuBar()->actions().first()->text(), QStringLiteral("基础设置"));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QVERIFY(!w.statusBar()->isSizeGripEnabled());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.findChild<QWidget*>("pnlleft")->width(), 241);
    }

    void resizeRepaintsTheGrid() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PaintCounter counter;
        grid(w)->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
        for (int step = 1; step <= 3; ++step) {
            const int before = counter.paints;
            w.resize(w.width() + 10, w.height());
            QTRY_VERIFY(counter.paints > before);
        }
    }

    void restoreRequest() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        w.WMRestoreApp();
        QTRY_VERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());

        w.hide(); // as when it sits in the tray
        w.WMRestoreApp();
        QVERIFY(w.isVisible());
    }

    void restoreRequestRaisesOpenDialog() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDialog dialog(&w);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        w.activateWindow();
        w.WMRestoreApp();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    // The real CET-6 data made by the run command.
    void realVocabulary() {
        const QString folder = QStringLiteral(KZW_BIN_DIR);
        if (!QFile::exists(folder + "/wd.cfg"))
            QSKIP("build/bin/wd.cfg has not been made (scripts/setup.sh makes it)");
        MainWindowDeps deps;
        deps.programFolder = folder;
        deps.settingsPassword = QStringLiteral(KZW_SETTINGS_PASSWORD_FOR_TESTS);
        deps.connection = std::make_shared<FakeConnectionLayer>();
        auto messages = std::make_shared<RecordingMessages>();
        deps.messages = messages;
        Tfrmmain w(deps);
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(grid(w)->footerCaption(3), QStringLiteral("5407个词条"));
        QCOMPARE(w.findChild<QLabel*>("navBarCaption")->text(), QStringLiteral("六级词汇列表"));
        QCOMPARE(grid(w)->model()->index(0, 3).data().toString(), QStringLiteral("abandon"));
        QVERIFY(w.pageTemplate().contains("wordcontent"));
    }

private:
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };

    static WordGrid* grid(Tfrmmain& w) { return w.findChild<WordGrid*>("NextDBGrid1"); }

    Started start(Failure failure, bool online, std::function<void(Tfrmmain&)> announcement = {}) {
        const QDir dir(m_dir->path());
        QList<WordRow> rows = {word("abandon"), word("abide"), word("zeal")};
        if (failure == Failure::EmptyWordTable)
            rows.clear();
        if (failure != Failure::NoWordFile)
            writeWordFile(dir.filePath("wd.cfg"), rows);
        CfgRow cfg;
        if (failure == Failure::NullFirstPageUrl)
            cfg.firstpageurl = QVariant();
        if (failure == Failure::EmptyShortName)
            cfg.softshortname = QStringLiteral("");
        if (failure != Failure::NoSettingsFile)
            writeSettingsFile(dir.filePath("xs.cfg"), QString::fromLatin1(TestPassword),
                              {QStringLiteral("<html><body>wordcontent</body></html>")}, {cfg});

        Started s;
        s.messages = std::make_shared<RecordingMessages>();
        s.connection = std::make_shared<FakeConnectionLayer>();
        s.connection->connectedState = online ? 1 : 0;
        MainWindowDeps deps;
        deps.programFolder = m_dir->path();
        deps.settingsPassword = failure == Failure::WrongKey ? QStringLiteral("other") : QString::fromLatin1(TestPassword);
        deps.connection = s.connection;
        deps.messages = s.messages;
        int* count = &s.announcements;
        deps.announcementStep = [count, announcement](Tfrmmain& w) {
            ++*count;
            if (announcement)
                announcement(w);
        };
        s.window = std::make_unique<Tfrmmain>(deps);
        return s;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

KZW_WEB_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
