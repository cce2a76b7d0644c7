#include "shell/trayicon.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kzw {

const QString TrayIcon::ToolTip = QStringLiteral("悦词坊英语词汇记忆软件");

TrayIcon::TrayIcon(std::function<bool()> available, QObject* parent)
    : QObject(parent)
    , m_available(available ? std::move(available)
                            : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable))
    , bsSkinPopupMenu2(new QMenu) {
    bsSkinPopupMenu2->setObjectName(QStringLiteral("bsSkinPopupMenu2"));
    QAction* show = bsSkinPopupMenu2->addAction(QStringLiteral("显示主界面"));
    show->setObjectName(QStringLiteral("N8"));
    bsSkinPopupMenu2->addSeparator()->setObjectName(QStringLiteral("MenuItem6"));
    QAction* exit = bsSkinPopupMenu2->addAction(QStringLiteral("退出系统"));
    exit->setObjectName(QStringLiteral("MenuItem1"));
    connect(show, &QAction::triggered, this, &TrayIcon::showMainWindowRequested);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitRequested);
}

TrayIcon::~TrayIcon() {
    delete bsSkinPopupMenu2;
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
        bsTrayIcon1->setContextMenu(bsSkinPopupMenu2);
        // A double click brings the window back; a single click does nothing.
        connect(bsTrayIcon1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        emit showMainWindowRequested();
                });
    }
    bsTrayIcon1->show();
    return true;
}

} // namespace kzw
