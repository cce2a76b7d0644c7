#include "shell/trayicon.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kzw {

const QString TrayIcon::ToolTip = QStringLiteral("悦词坊英语词汇记忆软件");

TrayIcon::TrayIcon(std::function<bool()> available, QObject* parent)
    : QObject(parent)
    , m_available(available ? std::move(available)
                            : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable))
    , bsSkinPopupMenu2(std::make_unique<QMenu>()) {
    bsSkinPopupMenu2->setObjectName(QStringLiteral("bsSkinPopupMenu2"));
    QAction* show = bsSkinPopupMenu2->addAction(QStringLiteral("显示主界面"));
    show->setObjectName(QStringLiteral("N8"));
    bsSkinPopupMenu2->addSeparator()->setObjectName(QStringLiteral("MenuItem6"));
    QAction* exit = bsSkinPopupMenu2->addAction(QStringLiteral("退出系统"));
    exit->setObjectName(QStringLiteral("MenuItem1"));
    connect(show, &QAction::triggered, this, &TrayIcon::N8Click);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitRequested);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::watch(QWidget* window) {
    m_window = window;
    window->installEventFilter(this);
}

void TrayIcon::N8Click() {
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // Minimised, the window goes to the notification area where the desktop has one.
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized() &&
        m_window->isVisible() && takeMinimisedWindow())
        QMetaObject::invokeMethod(
            m_window, [window = m_window] { window->hide(); }, Qt::QueuedConnection);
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
