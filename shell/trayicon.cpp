/*
 * Moves a watched window into the notification area and back. Two paths lead there: the event
 * filter, where the platform reports a minimise, and the hide command, which is visible only where
 * it does not. Both go through takeMinimisedWindow(), which refuses without a notification area
 * and otherwise shows the icon, creating it on first use. The window is hidden only after that
 * call succeeds, so the learner has an icon to bring it back with. watch() must come first, since
 * without a window both paths and N8Click() do nothing.
 */
#include "shell/trayicon.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kzw {

const QString TrayIcon::ToolTip = QStringLiteral("悦词坊英语词汇记忆软件");

namespace {

// Qt's Wayland platform (6.4) reports no minimise to the window: no state change, and
// isMinimized() stays false.
bool platformReportsMinimise() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// An empty `available` is replaced here because calling an empty std::function throws. Both
// predicates have to be set before the updateHideCommand() at the end, which calls them.
TrayIcon::TrayIcon(std::function<bool()> available, QObject* parent)
    : QObject(parent)
    , m_available(available ? std::move(available)
                            : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable))
    , m_minimiseReported(&platformReportsMinimise)
    , bsSkinPopupMenu2(std::make_unique<QMenu>()) {
    // The action belongs to this object, not to the menu, so another menu can offer it too.
    m_hide = new QAction(QStringLiteral("隐藏到托盘"), this);
    m_hide->setObjectName(QStringLiteral("acthidetotray"));
    connect(m_hide, &QAction::triggered, this, &TrayIcon::hideToTray);
    bsSkinPopupMenu2->setObjectName(QStringLiteral("bsSkinPopupMenu2"));
    QAction* show = bsSkinPopupMenu2->addAction(QStringLiteral("显示主界面"));
    show->setObjectName(QStringLiteral("N8"));
    bsSkinPopupMenu2->addAction(m_hide);
    connect(bsSkinPopupMenu2.get(), &QMenu::aboutToShow, this, &TrayIcon::updateHideCommand);
    bsSkinPopupMenu2->addSeparator()->setObjectName(QStringLiteral("MenuItem6"));
    QAction* exit = bsSkinPopupMenu2->addAction(QStringLiteral("退出系统"));
    exit->setObjectName(QStringLiteral("MenuItem1"));
    connect(show, &QAction::triggered, this, &TrayIcon::N8Click);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitRequested);
    updateHideCommand();
}

void TrayIcon::setMinimiseReported(std::function<bool()> reported) {
    m_minimiseReported = std::move(reported);
    updateHideCommand();
}

void TrayIcon::updateHideCommand() {
    m_hide->setVisible(!m_minimiseReported() && m_available());
    // Disabled until watch() has supplied a window, and while that window is already hidden.
    m_hide->setEnabled(m_window && m_window->isVisible());
}

void TrayIcon::hideToTray() {
    if (!m_window || !takeMinimisedWindow())
        return;
    m_window->hide();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::watch(QWidget* window) {
    m_window = window;
    window->installEventFilter(this);
    updateHideCommand();
}

void TrayIcon::N8Click() {
    if (!m_window)
        return;
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// takeMinimisedWindow() stands last because it shows the icon as a side effect. The hide is queued
// to run after the state change has been handled, and the window as context object drops the call
// if it is destroyed first.
bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // Minimised, the window goes to the notification area where the desktop has one. (Where the
    // platform does not report a minimise, the command does that, and a minimise stays one.)
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized() &&
        m_window->isVisible() && m_minimiseReported() && takeMinimisedWindow())
        QMetaObject::invokeMethod(
            m_window, [window = m_window] { window->hide(); }, Qt::QueuedConnection);
    // QObject's own filter returns false, so the window still receives its event.
    return QObject::eventFilter(watched, event);
}

bool TrayIcon::isShown() const {
    return bsTrayIcon1 && bsTrayIcon1->isVisible();
}

bool TrayIcon::takeMinimisedWindow() {
    if (!m_available())
        return false;
    if (!bsTrayIcon1) {
        bsTrayIcon1 = new QSystemTrayIcon(QApplication::windowIcon(), this);
        bsTrayIcon1->setObjectName(QStringLiteral("bsTrayIcon1"));
        bsTrayIcon1->setToolTip(ToolTip);
        // The tray icon does not take ownership of the menu; the unique_ptr keeps it.
        bsTrayIcon1->setContextMenu(bsSkinPopupMenu2.get());
        // A double click brings the window back; a single click does nothing.
        connect(bsTrayIcon1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        N8Click();
                });
    }
    bsTrayIcon1->show();
    return true;
}

} // namespace kzw
