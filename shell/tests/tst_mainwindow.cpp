// The main window's start-up sequence, its failure states, its layout and the request to come forward.
#include "app/services.h"
#include "learning/learningcontroller.h"
#include "net/announcement.h"
#include "shell/exportdialog.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistcontroller.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"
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

// The ways prepare() can spoil the stores before the window starts. Each value changes one thing
// and leaves the rest good, so a test can put what it sees down to that one cause.
enum class Failure {
    None,
    NoWordFile,
    NoSettingsFile,
    WrongKey,
    NullFirstPageUrl,
    EmptyShortName,
    EmptyWordTable
};

// What prepare() and start() hand back. The fixture is owned here, window is a plain pointer that
// stays null until the fixture is started, and the other three share the fixture's own objects, so
// a test can set them before the start and read them after it.
struct Started {
    std::unique_ptr<MainWindowFixture> fixture;
    Tfrmmain* window = nullptr;
    std::shared_ptr<RecordingMessages> messages;
    std::shared_ptr<FakeConnectionLayer> connection;
    std::shared_ptr<FakeFetcher> fetcher;
};

// The order must match the "settings" column of startUp_data, because the two lists are compared
// position by position.
QStringList settingsOf(const VocabularySession& session) {
    const ProductSettings& s = session.settings();
    return {s.pageTemplate, s.softName, s.softShortName, s.softVersion, s.firstPageUrl};
}

// The rows of startUp_data expect this to be empty after a failed read of the settings too, even
// though the grid then shows its three rows.
QString currentSqlOf(const VocabularySession& session) {
    return session.list().baseStatement().text;
}

} // namespace

// QTest::addColumn and QFETCH carry the value as a registered meta type. The macro specialises a
// Qt template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Failure)

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so no row sees files of another. Replacing
    // the pointer deletes the previous directory; the windows that used it were locals of their
    // tests and are gone by then.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // The expected values show how far the start got. Without wd.cfg the settings stay empty
    // although xs.cfg is there; without xs.cfg the three rows are in the grid but the footer and
    // the statement are not set.
    void startUp_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("gridRows");
        QTest::addColumn<QString>("panelCaption");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("currentSql");
        QTest::addColumn<QStringList>("settings"); // template, name, short name, version, home page
        QTest::addColumn<QStringList>("reason");   // what the message's second text says
        // The three spaces and the line end belong to the expected text, since the statement is
        // compared exactly.
        const QString sql = QStringLiteral("select   * from word\r\n");
        const QString page = QStringLiteral("<html><body>wordcontent</body></html>");
        // What a CfgRow left at its defaults gives, together with the template that prepare()
        // writes.
        const QStringList full = {page, "悦词坊测试", "六级", "1.3", "http://127.0.0.1/home.html"};
        QTest::newRow("normal") << Failure::None << 0 << 3 << "六级词汇列表"
                                << "3个词条" << sql << full << QStringList{};
        // A table without rows is no failure: the footer counts "0个词条", no message comes and the
        // announcement is still fetched.
        QTest::newRow("empty word table") << Failure::EmptyWordTable << 0 << 0 << "六级词汇列表"
                                          << "0个词条" << sql << full << QStringList{};
        // The short name is the front part of the panel caption, so an empty one leaves "词汇列表"
        // alone. Unlike a null home page it does not stop the start.
        QTest::newRow("empty short name")
            << Failure::EmptyShortName << 0 << 3 << "词汇列表"
            << "3个词条" << sql << QStringList{page, "悦词坊测试", "", "1.3", "http://127.0.0.1/home.html"}
            << QStringList{};
        QTest::newRow("wd.cfg missing")
            << Failure::NoWordFile << 1 << 0 << "六级词汇列表"
            << ""
            << "" << QStringList{"", "", "", "", ""} << QStringList{"数据文件不存在", "wd.cfg"};
        // The caption still reads "六级词汇列表", though no settings could be read to supply the short
        // name.
        QTest::newRow("xs.cfg missing")
            << Failure::NoSettingsFile << 1 << 3 << "六级词汇列表"
            << ""
            << "" << QStringList{"", "", "", "", ""} << QStringList{"数据文件不存在", "xs.cfg"};
        // The file itself is good, but the fixture is given another password than the one it was
        // written with. SQLite reports a file it cannot decrypt as "not a database".
        QTest::newRow("xs.cfg with another key")
            << Failure::WrongKey << 1 << 3 << "六级词汇列表"
            << ""
            << "" << QStringList{"", "", "", "", ""}
            << QStringList{"文件不是有效的数据库", "xs.cfg", "not a database"};
        // The four settings before the home page keep what was read and only the fifth is empty,
        // so a failure halfway leaves the session partly filled.
        QTest::newRow("null firstpageurl")
            << Failure::NullFirstPageUrl << 1 << 3 << "六级词汇列表"
            << ""
            << "" << QStringList{page, "悦词坊测试", "六级", "1.3", ""} << QStringList{"firstpageurl"};
    }
    void startUp() {
        QFETCH(Failure, failure);
        QFETCH(int, messages);
        QFETCH(int, gridRows);
        QFETCH(QString, panelCaption);
        QFETCH(QString, footer);
        QFETCH(QString, currentSql);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, reason);

        // Online in every row, so that a missing announcement request in the failing rows comes
        // from the failure and not from the connection.
        Started s = start(failure, /*online=*/true);
        Tfrmmain& w = *s.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("悦词坊"));
        QCOMPARE(s.messages->shown.size(), messages);
        if (messages) {
            QCOMPARE(s.messages->shown.first().text, QStringLiteral("运行期间发生错误，但可以继续"));
            QCOMPARE(s.messages->shown.first().caption, QStringLiteral("提示"));
            // The reason comes with the message, so that the learner can act on it.
            const QString told = s.messages->shown.first().informativeText;
            // Each part has to occur somewhere in the text; the wording around the parts is left
            // open.
            for (const QString& part : reason)
                QVERIFY2(told.contains(part), qPrintable(told));
        }
        QCOMPARE(grid(w)->model()->rowCount(), gridRows);
        QCOMPARE(w.findChild<QLabel*>("navBarCaption")->text(), panelCaption);
        // Column 3 holds the words and its footer the count. The caption of column 0 is there even
        // after a failed start.
        QCOMPARE(grid(w)->footerCaption(3), footer);
        QCOMPARE(grid(w)->footerCaption(0), QStringLiteral("合计"));
        QCOMPARE(currentSqlOf(s.fixture->session()), currentSql);
        QCOMPARE(settingsOf(s.fixture->session()), settings);
        // The announcement is fetched only after a complete start on a connected machine.
        if (messages) {
            // A request that is not made gives nothing to wait for, so the event loop runs for a
            // moment before the list is found empty. The other branch can poll until the request
            // appears.
            QTest::qWait(100);
            QCOMPARE(s.fetcher->requested(), QStringList{});
        } else {
            QTRY_COMPARE(s.fetcher->requested(), QStringList{"http://127.0.0.1/ad.htm"});
        }
        // Holds after a good start too, because no answer was prepared for the fetcher.
        QVERIFY(!s.fixture->services().announcement->fields().visible);
    }

    void offlineStartSkipsAnnouncementSilently() {
        Started s = start(Failure::None, /*online=*/false);
        QTest::qWait(100);
        QCOMPARE(s.fetcher->requested(), QStringList{});
        QVERIFY(s.messages->shown.isEmpty());
        // Building the window dialled once, unattended.
        QCOMPARE(s.connection->dialFlags, QList<int>{2});
        QCOMPARE(grid(*s.window)->footerCaption(3), QStringLiteral("3个词条"));
    }

    // A record that says "show" with a height that is no number: the start-up message when it
    // arrives, the strip shown at its designed height with nothing in it.
    void malformedAnnouncementShowsTheMessage() {
        // The second field is the bad one: "1" asks for the strip, "sixty" should be the height,
        // and the address comes after it.
        Started s = start(Failure::None, true, "<kzw>1,sixty,http://127.0.0.1/b.htm</kzw>");
        QTRY_COMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->shown.first().text, QStringLiteral("运行期间发生错误，但可以继续"));
        // What was read before the bad field stays and the rest does not arrive: visible is set
        // from "1", the height is 0 and the address is empty.
        const net::BannerFields& banner = s.fixture->services().announcement->fields();
        QVERIFY(banner.visible);
        QCOMPARE(banner.height, 0);
        QCOMPARE(banner.url, QString());
        // The failure comes after a complete start, so the list keeps its count and statement,
        // unlike in the failing rows of startUp.
        QCOMPARE(grid(*s.window)->footerCaption(3), QStringLiteral("3个词条"));
        QCOMPARE(currentSqlOf(s.fixture->session()), QStringLiteral("select   * from word\r\n"));
    }

    // Without its web side (the module missing) the window still serves the list: the learner is
    // told once why the definition page is missing, and a word clicked shows nothing more.
    void withoutTheWebSide() {
        // An empty directory takes the place of the one holding the web module. It must be set
        // between prepare() and the fixture's start, which is why start() is not used here.
        QTemporaryDir noModules;
        Started s = prepare(Failure::None, /*online=*/false);
        s.fixture->webModuleDirectory = noModules.path();
        s.window = &s.fixture->start();
        QVERIFY(s.fixture->show());
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->shown.first().icon, QMessageBox::Critical);
        QVERIFY2(s.messages->shown.first().text.contains(QStringLiteral("kzw_web")),
                 qPrintable(s.messages->shown.first().text));
        QVERIFY(!s.window->findChild<QWidget*>(QStringLiteral("frmfirst")));
        s.window->NextDBGrid1CellClick(0);
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(grid(*s.window)->footerCaption(3), QStringLiteral("3个词条"));
    }

    // The other tests record messages instead of showing them. Here the box itself is built from
    // the same start-up message, without being run, to check that text, title, icon and button
    // reach it.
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
        // Looked up as QObject, so that names belonging to something other than a widget are found
        // as well. A missing name is printed as the reason of the failure.
        for (const char* name : {"bsSkinMainMenuBar1",
                                 "bsSkinToolBar1",
                                 "bsSkinSpeedButton1",
                                 "bar1",
                                 "pnlleft",
                                 "AdvNavBar1",
                                 "AdvNavBarPanel1",
                                 "letters1",
                                 "NextDBGrid1",
                                 "pnlstudy",
                                 "btnreview",
                                 "btntoday",
                                 "chkshuffle",
                                 "chkdictation",
                                 "RzPanel2",
                                 "RzToolbarButton1",
                                 "RzPanel1",
                                 "bsSkinCheckRadioBox1",
                                 "bsSkinCheckRadioBox2",
                                 "bsSkinCheckRadioBox3",
                                 "bsSkinCheckRadioBox4",
                                 "bsSkinStatusBar1",
                                 "N1",
                                 "N2",
                                 "N3",
                                 "N6",
                                 "N9",
                                 "acttoday",
                                 "actlearningsettings"})
            QVERIFY2(w.findChild<QObject*>(name), name);
        auto* letters = w.findChild<QComboBox*>("letters1");
        // One entry for all words and one for each of the 26 letters, so index 26 is "Z".
        QCOMPARE(letters->count(), 27);
        QCOMPARE(letters->itemText(0), QStringLiteral("全部词汇"));
        QCOMPARE(letters->itemText(26), QStringLiteral("Z"));
        QCOMPARE(letters->currentText(), QStringLiteral("全部词汇"));
        QVERIFY(letters->isEditable());
        QCOMPARE(letters->maxVisibleItems(), 8);
        const QStringList captions = {"一级重点记忆", "二级重点记忆", "三级重点记忆", "全部重点记忆"};
        // The object names count from 1 and the captions from 0. No level is chosen at the start.
        for (int i = 0; i < 4; ++i) {
            auto* box = w.findChild<QRadioButton*>(QStringLiteral("bsSkinCheckRadioBox%1").arg(i + 1));
            QCOMPARE(box->text(), captions[i]);
            QVERIFY(!box->isChecked());
        }
        // isHidden() and not !isVisible(): the window has not been shown yet, so every child would
        // count as not visible, while isHidden() tells that the bar was hidden on purpose.
        QVERIFY(w.findChild<QTabBar*>("bar1")->isHidden());
        QCOMPARE(w.findChild<QAbstractButton*>("bsSkinSpeedButton1")->text(), QStringLiteral("退出"));
        QCOMPARE(w.findChild<QAbstractButton*>("RzToolbarButton1")->text(), QStringLiteral("导出词汇"));
        QCOMPARE(w.menuBar()->actions().first()->text(), QStringLiteral("基础设置"));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QVERIFY(!w.statusBar()->isSizeGripEnabled());
        // The layout settles the widths when the window is shown, so the width of the left panel
        // is read only after that.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.findChild<QWidget*>("pnlleft")->width(), 241);
    }

    // The window is first shown at 1024 by 768, on every platform: it is not resized after the show,
    // which some compositors would not follow.
    void firstShownAtItsSize() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        // Notes the window's size at its first Show event. A default QSize counts as empty, so
        // later Show events do not overwrite the value. The cast holds because the filter is
        // installed on the window alone, and returning false lets the event go on.
        struct ShowWatcher : QObject {
            QSize atShow;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && atShow.isEmpty())
                    atShow = static_cast<QWidget*>(watched)->size();
                return false;
            }
        } watcher;
        // Has to be in place before the fixture shows the window, or the first Show event is
        // missed.
        w.installEventFilter(&watcher);
        QVERIFY(s.fixture->show());
        QCOMPARE(watcher.atShow, QSize(1024, 768));
        // The same size at the show and afterwards: a resize in between would make one of the two
        // comparisons fail.
        QCOMPARE(w.size(), QSize(1024, 768));
        QCOMPARE(w.findChild<QWidget*>("pnlleft")->width(), 241);
    }

    void resizeRepaintsTheGrid() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PaintCounter counter;
        grid(w)->viewport()->installEventFilter(&counter);
        // Delivers the paints still pending from the first show, so that they are not taken for
        // the answer to the first resize.
        QCoreApplication::processEvents();
        for (int step = 1; step <= 3; ++step) {
            // Taken anew for each step, so every one of the three resizes has to cause a paint of
            // its own. Painting follows later through the event loop, hence the polling.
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
        // The window system may carry out a change of state later, so the state is polled and not
        // read at once.
        QTRY_VERIFY(w.isMinimized());
        w.WMRestoreApp();
        QTRY_VERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());

        w.hide(); // as when it sits in the tray
        w.WMRestoreApp();
        QVERIFY(w.isVisible());
    }

    // A maximised window comes back maximised: only the minimised state is cleared.
    void restoreRequestKeepsMaximised() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        // Adds the minimised flag to the maximised one. Setting the minimised flag alone would
        // drop the other, and the last check would have nothing left to prove.
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(w.isMinimized());
        w.WMRestoreApp();
        QTRY_VERIFY(!w.isMinimized());
        QVERIFY(w.isMaximized());
    }

    // With no list open (wd.cfg did not open), the level commands do nothing and the export says
    // so without asking for a file or writing one.
    void commandsWithoutAnOpenList_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("level one") << "level" << QStringList{};
        QTest::newRow("take off the level") << "clear" << QStringList{};
        QTest::newRow("export") << "export" << QStringList{"没有打开的词汇列表"};
    }
    void commandsWithoutAnOpenList() {
        QFETCH(QString, command);
        QFETCH(QStringList, texts);
        // Takes the place of the save dialog. It always answers with a target, so an export that
        // went as far as asking would show twice: in the count and in a file at path.
        struct CountingChooser final : SaveFileChooser {
            QString path;
            int asked = 0;
            std::optional<ExportTarget> choose(QWidget*) override {
                ++asked;
                return ExportTarget{path, ExportFormat::Text};
            }
        };
        auto chooser = std::make_shared<CountingChooser>();
        chooser->path = m_dir->filePath("out.txt");
        // Only xs.cfg is written, so the missing wd.cfg is the one failure of this start. The
        // chooser has to be put into the parts before start().
        MainWindowFixture fixture(m_dir->path());
        fixture.parts.saveChooser = chooser;
        writeSettingsFile(m_dir->filePath("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                          {CfgRow{}});
        Tfrmmain& w = fixture.start();
        QCOMPARE(fixture.messages->shown.size(), 1); // the start-up message
        // From here on the list holds only what the command itself reports.
        fixture.messages->shown.clear();
        // "level" passes a value and "clear" a null QVariant, which is how a level is taken off.
        if (command == "level")
            learning(w).SetCurrentLevel(0, 255);
        else if (command == "clear")
            learning(w).SetCurrentLevel(0, QVariant());
        else
            wordList(w).RzToolbarButton1Click();
        QStringList shown;
        for (const MessageSpec& message : fixture.messages->shown)
            shown << message.text;
        QCOMPARE(shown, texts);
        QCOMPARE(chooser->asked, 0);
        QVERIFY(!QFile::exists(chooser->path));
        // SQLite can create a missing file on opening it, so this shows that neither the start nor
        // the command left an empty word file behind.
        QVERIFY(!QFile::exists(m_dir->filePath("wd.cfg")));
    }

    void restoreRequestRaisesOpenDialog() {
        Started s = start(Failure::None, true);
        Tfrmmain& w = *s.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Shown with show() and not exec(), so the test goes on while the dialog is modal.
        QDialog dialog(&w);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Asks for the main window first. The restore request must still end with the dialog
        // active, as the modal dialog blocks the window behind it.
        w.activateWindow();
        w.WMRestoreApp();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    // A plain start only reads the history: whatever lies at its path is byte for byte the same
    // afterwards, and a file that is not a history is named in a warning.
    void historyFileAtAPlainStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("warned");
        // SQLite reads a file of zero bytes as an empty database, so there is nothing to warn
        // about.
        QTest::newRow("zero bytes") << "empty" << false;
        QTest::newRow("a foreign SQLite file") << "foreign" << true;
        QTest::newRow("our layout from before the schedule") << "older" << false;
        QTest::newRow("our layout") << "ours" << false;
        // The table has the expected name but not the expected columns, so the name alone must not
        // pass for a history.
        QTest::newRow("our tables with other columns") << "other columns" << true;
        QTest::newRow("a damaged file") << "damaged" << true;
    }
    void historyFileAtAPlainStart() {
        QFETCH(QString, kind);
        QFETCH(bool, warned);
        const QString path = m_dir->filePath("history/progress.db");
        // Neither QFile nor sqlite3 creates a missing directory.
        QVERIFY(QDir().mkpath(m_dir->filePath("history")));
        // Makes the file with the sqlite3 command instead of the program's own code and returns
        // its exit code, 0 on success.
        const auto sqlite = [&](const char* script) {
            return runTool("sqlite3", {path, QLatin1String(script)}).exitCode;
        };
        if (kind == "empty") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "foreign") {
            QCOMPARE(sqlite("create table notes(x); insert into notes values ('mine');"), 0);
        } else if (kind == "older") {
            QCOMPARE(
                sqlite("create table answers(at integer not null, word text not null, level_before integer, "
                       "level_after integer, known integer not null); "
                       "insert into answers values (1764590400000, 'abide', null, 255, 0);"),
                0);
        } else if (kind == "ours") {
            // The log is a temporary and gone at the end of the statement, before the bytes are
            // read for the comparison. The answer is three days old, so it is not one of today's.
            ProgressLog(path).append({QDateTime::currentDateTime().addDays(-3), QStringLiteral("abide"),
                                      QVariant(), QVariant(255), Answer::NotKnown});
        } else if (kind == "other columns") {
            QCOMPARE(sqlite("create table answers(id integer primary key, text text);"), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The 15 characters a SQLite file begins with, then 4,096 filler bytes, 4,111 in all:
            // it starts like a database but has no usable header or page.
            file.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x5a'));
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        // Closed so that the same QFile can be opened again after the start, which then reads from
        // the beginning.
        original.close();

        // The path must be in the parts before the fixture starts, so prepare() is used and the
        // window is started here.
        Started s = prepare(Failure::None, true);
        s.fixture->parts.progressPath = path;
        s.window = &s.fixture->start();
        QVERIFY(s.fixture->show()); // today's count reads the history after the first frame
        // Leaves time for a late warning or write, which the checks below would otherwise miss.
        QTest::qWait(200);

        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        // No journal or other file that SQLite puts beside a database may be left there.
        QCOMPARE(QDir(m_dir->filePath("history")).entryList(QDir::Files), QStringList{"progress.db"});
        QStringList texts;
        for (const MessageSpec& message : s.messages->shown)
            texts << message.text;
        // The other stores are good, so any message here is about the history: one for a bad file,
        // none otherwise.
        QCOMPARE(texts.size(), warned ? 1 : 0);
        if (warned)
            QVERIFY2(texts.first().contains(path), qPrintable(texts.first()));
    }

    // The real CET-6 data made by the run command.
    void realVocabulary() {
        const QString folder = QStringLiteral(KZW_BIN_DIR);
        // The data is made by a separate script, so without it the test is skipped and not failed.
        if (!QFile::exists(folder + "/wd.cfg"))
            QSKIP("build/bin/wd.cfg has not been made (scripts/setup.sh makes it)");
        MainWindowFixture fixture(folder, QStringLiteral(KZW_SETTINGS_PASSWORD_FOR_TESTS));
        Tfrmmain& w = fixture.start();
        const auto& messages = fixture.messages;
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(grid(w)->footerCaption(3), QStringLiteral("5407个词条"));
        QCOMPARE(w.findChild<QLabel*>("navBarCaption")->text(), QStringLiteral("六级词汇列表"));
        // Row 0, column 3: the word of the first row.
        QCOMPARE(grid(w)->model()->index(0, 3).data().toString(), QStringLiteral("abandon"));
        QVERIFY(fixture.session().settings().pageTemplate.contains("wordcontent"));
    }

private:
    // Counts the paint events of the object it is installed on. Returning false passes them on, so
    // the object still paints.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };

    static WordGrid* grid(Tfrmmain& w) { return w.findChild<WordGrid*>("NextDBGrid1"); }

    // For tests that change nothing between preparing and starting. Returning the struct moves
    // only the pointer to the fixture, so window stays valid.
    Started start(Failure failure, bool online, const QByteArray& announcement = {}) {
        Started s = prepare(failure, online, announcement);
        s.window = &s.fixture->start();
        return s;
    }

    // The stores and the fixture, not started yet.
    Started prepare(Failure failure, bool online, const QByteArray& announcement = {}) {
        const QDir dir(m_dir->path());
        QList<WordRow> rows = {word("abandon"), word("abide"), word("zeal")};
        // The file is still written, with no rows in its table, unlike NoWordFile, where there is
        // no file.
        if (failure == Failure::EmptyWordTable)
            rows.clear();
        if (failure != Failure::NoWordFile)
            writeWordFile(dir.filePath("wd.cfg"), rows);
        CfgRow cfg;
        // A null value, not an empty text: the start stops at it, while the empty short name below
        // is accepted.
        if (failure == Failure::NullFirstPageUrl)
            cfg.firstpageurl = QVariant();
        if (failure == Failure::EmptyShortName)
            cfg.softshortname = QStringLiteral("");
        if (failure != Failure::NoSettingsFile)
            writeSettingsFile(dir.filePath("xs.cfg"), QString::fromLatin1(TestPassword),
                              {QStringLiteral("<html><body>wordcontent</body></html>")}, {cfg});

        Started s;
        // The settings file above is always written with TestPassword; WrongKey differs only in
        // the password used to open it.
        s.fixture = std::make_unique<MainWindowFixture>(
            m_dir->path(),
            failure == Failure::WrongKey ? QStringLiteral("other") : QString::fromLatin1(TestPassword));
        s.messages = s.fixture->messages;
        s.connection = s.fixture->connection;
        // Set before the start, because building the window already uses the connection.
        s.connection->connectedState = online ? 1 : 0;
        s.fetcher = s.fixture->fakeFetcher;
        // Tests for null and not for empty: the default argument is null and leaves the fetcher
        // without an answer, while an empty but non-null array would be passed on as one.
        if (!announcement.isNull())
            s.fetcher->answer(announcement);
        return s;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included below
// it, where the class is already known.
KZW_WEB_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
