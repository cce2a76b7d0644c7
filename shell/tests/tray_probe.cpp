// Two helpers for test_tray_wayland.sh, one program:
//  kzw_tray_probe --watcher   a StatusNotifier watcher with a host, as a desktop's panel has one:
//                             prints "registered <service>" for every icon that registers.
//  kzw_tray_probe             the program's main window (app id "kzw-tray-probe") over a few words.
//                             It prints "shown" once exposed. On the line "open" it opens the
//                             menu "基础设置" and says how the keyboard reaches "隐藏到托盘" in it;
//                             it prints "hidden" once Qt has hidden the window (the compositor is
//                             asked separately).
#include "shell/mainwindow.h"
#include "testsupport/mainwindowfixture.h"
#include "web/appscheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

class NotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        m_items << service;
        std::printf("registered %s\n", qPrintable(service));
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}
signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int watch(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    NotifierWatcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllContents) ||
        !bus.registerService("org.kde.StatusNotifierWatcher")) {
        std::fprintf(stderr, "cannot register the watcher: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    say("watching");
    return application.exec();
}

// The menu "基础设置" opened from the menu bar, its first command selected, and how many times Down
// moves from there to "隐藏到托盘" ("opened n"); "hidden" once Qt has hidden the window.
void openTheMenu(QMainWindow& window) {
    QMenu* basics = window.menuBar()->findChild<QMenu*>("N1");
    QAction* hide = window.findChild<QAction*>("acthidetotray");
    window.menuBar()->setActiveAction(basics->menuAction());
    if (!QTest::qWaitForWindowExposed(basics))
        return say("the menu did not open");
    if (!hide->isVisible() || !hide->isEnabled())
        return say("the command is not offered");
    int downs = -1;
    for (QAction* action : basics->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (downs < 0)
            basics->setActiveAction(action);
        if (action == hide)
            break;
        ++downs;
    }
    std::printf("opened %d\n", downs + 1);
    std::fflush(stdout);
}

void reportHiding(QMainWindow& window) {
    QObject::connect(
        window.findChild<QAction*>("acthidetotray"), &QAction::triggered, &window,
        [&window] {
            if (QTest::qWaitFor([&] { return !window.isVisible(); }, 5000))
                say("hidden");
        },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--watcher")
        return watch(argc, argv);

    kzw::web::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName("kzw-tray-probe");
    QPixmap icon(32, 32);
    icon.fill(Qt::darkGreen);
    QApplication::setWindowIcon(icon); // the notification area shows the program's icon
    QTemporaryDir folder;
    kzw::test::writeStores(folder.path(), {kzw::test::word("abandon"), kzw::test::word("ability")});
    kzw::test::MainWindowFixture fixture(folder.path());
    // The watcher answers for a panel.
    fixture.parts.trayAvailable = [available = QSystemTrayIcon::isSystemTrayAvailable()] {
        return available;
    };
    kzw::Tfrmmain& window = fixture.start();
    if (!fixture.show())
        return 1;
    say("shown");
    reportHiding(window);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line))
            return application.quit();
        if (line == "open")
            openTheMenu(window);
    });
    return application.exec();
}

#include "tray_probe.moc"
