// The main window's commands: the menu, the toolbar's exit, the frame themes, the About message, the
// tray icon and the tab bar's double click.
#include "app/services.h"
#include "shell/appearance.h"
#include "shell/childtabbar.h"
#include "shell/mainwindow.h"
#include "shell/trayicon.h"
#include "shell/usermessages.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"
#include "web/browserrouter.h"
#include "web/tfrmweb.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// The menu's items as the learner sees them (those not shown here left out).
QStringList captionsOf(const QMenu* menu) {
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return captions;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        writeStores(m_dir.path(), {word("abandon")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir.path());
        m_fixture->connection->connectedState = 0;
    }
    void cleanup() { m_fixture.reset(); }

    void menus() {
        Tfrmmain& w = start();
        QMenu* menu = w.findChild<QMenu*>("N1");
        QCOMPARE(w.menuBar()->actions().first()->text(), QStringLiteral("基础设置"));
        QCOMPARE(captionsOf(menu), (QStringList{"界面切换", "在线更新", "同步设置", "立即同步", "备份与恢复",
                                                "-", "关于", "退出系统"}));
        for (const QAction* action : menu->actions())
            QVERIFY(action->isEnabled() || !action->isVisible());
        QCOMPARE(captionsOf(trayIcon(w).menu()), (QStringList{"显示主界面", "-", "退出系统"}));
    }

    // Screen readers find the menus' items and the About text.
    void readableCommands_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("main menu") << "N1" << QStringList{"界面切换", "在线更新", "同步设置",
                                                          "立即同步", "关于",     "退出系统"};
        QTest::newRow("tray menu") << "bsSkinPopupMenu2" << QStringList{"显示主界面", "退出系统"};
    }
    void readableCommands() {
        QFETCH(QString, menu);
        QFETCH(QStringList, names);
        Tfrmmain& w = start();
        QMenu* found = menu == "N1" ? w.findChild<QMenu*>("N1") : trayIcon(w).menu();
        found->popup(QPoint(40, 40));
        QTRY_VERIFY(found->isVisible());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(found);
        QStringList read;
        for (int i = 0; i < iface->childCount(); ++i)
            read << iface->child(i)->text(QAccessible::Name);
        found->hide();
        for (const QString& name : names)
            QVERIFY2(read.contains(name), qPrintable(read.join(" | ")));
    }

    void about() {
        Tfrmmain& w = start();
        w.N9Click();
        QCOMPARE(m_fixture->messages->shown.size(), 1);
        const MessageSpec about = m_fixture->messages->shown.first();
        QCOMPARE(about.caption, QStringLiteral("悦词坊"));
        QCOMPARE(about.icon, QMessageBox::NoIcon);
        const QStringList lines = about.text.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("悦词坊网址："));
        QVERIFY(lines[1].startsWith("电子邮件："));
        QVERIFY(lines[2].startsWith("联系QQ："));
        // The data's licences are credited under them.
        QVERIFY(about.informativeText.contains("ECDICT"));
        QVERIFY(about.informativeText.contains("WordNet 3.0 Copyright 2006 by Princeton University"));
        // The box shows the three lines with one OK button, and its text is readable.
        auto box = makeMessageBox(about, &w);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        box->show();
        QStringList read;
        for (QLabel* label : box->findChildren<QLabel*>())
            read << QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        QVERIFY2(read.contains(about.text), qPrintable(read.join(" | ")));
    }

    // "界面切换" twice returns the frames to where they started; the controls never change.
    void frameThemeToggles() {
        Tfrmmain& w = start();
        QVERIFY(m_fixture->show());
        QMdiSubWindow* frame = definitionWindow(w);
        QMenu* menu = w.findChild<QMenu*>("N1");
        const QString controls = qApp->styleSheet();
        const QString startFrame = frame->styleSheet();
        QCOMPARE(m_fixture->services().themes->index(), 1);
        QVERIFY(!startFrame.isEmpty());
        QCOMPARE(menu->styleSheet(), startFrame);

        menu->findChild<QAction*>("N3")->trigger();
        QCOMPARE(m_fixture->services().themes->index(), 0);
        QVERIFY(frame->styleSheet() != startFrame);
        QCOMPARE(menu->styleSheet(), frame->styleSheet());
        // A browser window made now takes the current frames too.
        web::Tfrmweb* child = router(w).openInFront();
        QCOMPARE(child->parentWidget()->styleSheet(), frame->styleSheet());

        menu->findChild<QAction*>("N3")->trigger();
        QCOMPARE(m_fixture->services().themes->index(), 1);
        QCOMPARE(frame->styleSheet(), startFrame);
        QCOMPARE(child->parentWidget()->styleSheet(), startFrame);
        QCOMPARE(qApp->styleSheet(), controls);
    }

    // "退出系统" (menu and tray) asks every child first, then ends; "退出" ends and asks nobody.
    void exitPaths_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("childrenAsked");
        QTest::newRow("menu 退出系统") << "menu" << true;
        QTest::newRow("tray 退出系统") << "tray" << true;
        QTest::newRow("toolbar 退出") << "toolbar" << false;
    }
    void exitPaths() {
        QFETCH(QString, command);
        QFETCH(bool, childrenAsked);
        Tfrmmain& w = start();
        QVERIFY(m_fixture->show());
        QPointer<QWidget> child = router(w).openInFront()->parentWidget();
        QVERIFY(tabBar(w)->isVisible());
        if (command == "menu")
            w.findChild<QMenu*>("N1")->findChild<QAction*>("N2")->trigger();
        else if (command == "tray")
            trayIcon(w).menu()->findChild<QAction*>("MenuItem1")->trigger();
        else
            w.findChild<QAbstractButton*>("bsSkinSpeedButton1")->click();
        QCOMPARE(*m_fixture->applicationEnds, 1);
        // The child's close query hid the bar, and the child is destroyed; or nobody was asked.
        QCOMPARE(tabBar(w)->isHidden(), childrenAsked);
        if (childrenAsked)
            QTRY_VERIFY(child.isNull());
        else
            QVERIFY(!child.isNull() && child->isVisible());
        QVERIFY(definitionWindow(w)); // the definition page never goes
    }

    void tray_data() {
        QTest::addColumn<bool>("available");
        QTest::newRow("with a notification area") << true;
        QTest::newRow("without one: an ordinary minimise") << false;
    }
    void tray() {
        QFETCH(bool, available);
        m_fixture->parts.trayAvailable = [available] { return available; };
        Tfrmmain& w = start();
        QVERIFY(m_fixture->show());
        QVERIFY(!trayIcon(w).isShown()); // absent until the first minimise
        w.showMinimized();
        if (available) {
            QTRY_VERIFY(w.isHidden());
            QVERIFY(trayIcon(w).isShown());
            QCOMPARE(trayIcon(w).icon()->toolTip(), QStringLiteral("悦词坊英语词汇记忆软件"));
            emit trayIcon(w).icon()->activated(QSystemTrayIcon::Trigger); // a single click does nothing
            QTest::qWait(50);
            QVERIFY(w.isHidden());
            emit trayIcon(w).icon()->activated(QSystemTrayIcon::DoubleClick);
            QTRY_VERIFY(w.isVisible());
            QVERIFY(!w.isMinimized());
            QVERIFY(trayIcon(w).isShown()); // and it stays
        } else {
            QTRY_VERIFY(w.isMinimized());
            QTest::qWait(50);
            QVERIFY(w.isVisible());
            QVERIFY(!trayIcon(w).isShown());
        }
        // "显示主界面" brings the window back from wherever it is.
        w.hide();
        trayIcon(w).menu()->findChild<QAction*>("N8")->trigger();
        QVERIFY(w.isVisible());
    }

    // Where the platform reports no minimise (Wayland), "隐藏到托盘" in the window's menu and in the
    // icon's menu sends the window to the notification area, and the icon brings it back; where it
    // does, or where there is no notification area, the command is not offered.
    void hideToTray_data() {
        QTest::addColumn<bool>("minimiseReported");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("offered");
        QTest::newRow("Wayland with a notification area") << false << true << true;
        QTest::newRow("Wayland without one") << false << false << false;
        QTest::newRow("X11: the minimise goes there itself") << true << true << false;
    }
    void hideToTray() {
        QFETCH(bool, minimiseReported);
        QFETCH(bool, available);
        QFETCH(bool, offered);
        m_fixture->parts.trayAvailable = [available] { return available; };
        Tfrmmain& w = start();
        trayIcon(w).setMinimiseReported([minimiseReported] { return minimiseReported; });
        QVERIFY(m_fixture->show());
        auto* basics = w.menuBar()->findChild<QMenu*>("N1");
        QAction* command = trayIcon(w).hideCommand();
        QCOMPARE(command->objectName(), QStringLiteral("acthidetotray"));
        QVERIFY(basics->actions().contains(command));
        QVERIFY(trayIcon(w).menu()->actions().contains(command));
        QCOMPARE(command->text(), QStringLiteral("隐藏到托盘"));
        emit basics->aboutToShow();
        QCOMPARE(command->isVisible(), offered);
        if (!offered)
            return;
        command->trigger();
        QTRY_VERIFY(w.isHidden());
        QVERIFY(trayIcon(w).isShown());
        emit trayIcon(w).menu()->aboutToShow();
        QVERIFY(!command->isEnabled()); // already there
        emit trayIcon(w).icon()->activated(QSystemTrayIcon::DoubleClick);
        QTRY_VERIFY(w.isVisible());
        // The title bar's minimise stays an ordinary one.
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        QVERIFY(w.isVisible());
    }

    // Every dialog and tool window opens as the main window's own (its transient parent), so the
    // desktop places it over the main window, not at the screen's corner.
    void windowsOpenOverTheMainWindow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("a review round") << "btnreview"
                                        << "frmreview";
        QTest::newRow("the study settings") << "actlearningsettings"
                                            << "frmlearningsettings";
        QTest::newRow("the export's save dialog") << "RzToolbarButton1"
                                                  << "sd";
        QTest::newRow("the progress window") << "actprogress"
                                             << "frmprogress";
    }
    void windowsOpenOverTheMainWindow() {
        QFETCH(QString, command);
        QFETCH(QString, window);
        Tfrmmain& w = start(); // no save chooser of the test's: the program's own dialog
        QVERIFY(m_fixture->show());
        QWindow* parentSeen = nullptr;
        QWidget* ownerSeen = nullptr;
        const auto look = [&](QWidget* opened) {
            parentSeen = opened->windowHandle() ? opened->windowHandle()->transientParent() : nullptr;
            ownerSeen = opened->parentWidget() ? opened->parentWidget()->window() : nullptr;
        };
        whenModal(
            [&](QWidget* opened) {
                look(opened);
                opened->close();
            },
            window);
        if (QAction* action = w.findChild<QAction*>(command))
            action->trigger();
        else
            w.findChild<QAbstractButton*>(command)->click();
        if (window == "frmprogress") { // not modal
            QWidget* opened = progressWindow();
            QVERIFY(opened);
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            look(opened);
            opened->close();
        }
        QCOMPARE(ownerSeen, &w);
        QCOMPARE(parentSeen, w.windowHandle());
    }

    // A double click on the only browser child's tab closes it and hides the bar; on the empty part
    // of the bar it closes nothing.
    void tabDoubleClick() {
        Tfrmmain& w = start();
        QVERIFY(m_fixture->show());
        QPointer<QWidget> child = router(w).openInFront()->parentWidget();
        ChildTabBar* bar = tabBar(w);
        emit bar->tabBarDoubleClicked(-1);
        QVERIFY(child && bar->isVisible());
        emit bar->tabBarClicked(bar->indexOf(qobject_cast<QMdiSubWindow*>(child.data())));
        QVERIFY(child);
        const QPoint onTab = bar->tabRect(bar->indexOf(qobject_cast<QMdiSubWindow*>(child.data()))).center();
        QTest::mouseDClick(bar, Qt::LeftButton, {}, onTab);
        QTRY_VERIFY(child.isNull());
        QVERIFY(bar->isHidden());
        QVERIFY(w.updatesEnabled());
        QCOMPARE(mdiArea(w)->subWindowList().size(), 1);
    }

private:
    Tfrmmain& start() {
        Tfrmmain& w = m_fixture->start();
        w.activateWindow();
        return w;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
