#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class QSystemTrayIcon;

namespace kzw {

// The icon in the desktop's notification area (`bsTrayIcon1`) and its menu (`bsSkinPopupMenu2`).
// The icon is absent until the window first goes there and stays from then on. The window it
// watches goes there when minimised, where the desktop has a notification area; a double click and
// the menu's "显示主界面" bring it back, its "退出系统" asks to close it.
//
// Some platforms never tell a window that it was minimised (Wayland with Qt 6.4): there the window
// cannot follow its minimise into the notification area. Where that is so and a notification area
// exists, the command "隐藏到托盘" (hideCommand(), offered in the window's menu and the icon's menu)
// sends it there instead, and the title bar's minimise stays an ordinary minimise.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    static const QString ToolTip; // "悦词坊英语词汇记忆软件"

    // `available` tells whether the desktop has a notification area (QSystemTrayIcon's answer when
    // not given).
    explicit TrayIcon(std::function<bool()> available = {}, QObject* parent = nullptr);
    ~TrayIcon() override;

    // The window that goes to the notification area when minimised and comes back from it.
    void watch(QWidget* window);
    // "显示主界面": the watched window un-minimised, shown and brought forward.
    void N8Click();
    // "隐藏到托盘": the watched window hidden, the icon shown. Nothing without a notification area.
    void hideToTray();
    // The command "隐藏到托盘", shown only where it is needed (see above). A menu that holds it calls
    // updateHideCommand() as it opens.
    QAction* hideCommand() const { return m_hide; }
    void updateHideCommand();
    // Whether the platform tells a window of its minimise (the platform's answer when not set).
    void setMinimiseReported(std::function<bool()> reported);

    // On a minimise: shows the icon and returns true when there is a notification area to go to;
    // false (nothing shown) when there is none, so the window stays an ordinary minimised window.
    bool takeMinimisedWindow();

    bool isShown() const;
    QSystemTrayIcon* icon() const { return bsTrayIcon1; }
    QMenu* menu() const { return bsSkinPopupMenu2.get(); }

signals:
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_available;
    std::function<bool()> m_minimiseReported;
    QAction* m_hide = nullptr;
    QWidget* m_window = nullptr;
    // A menu has no parent object to go with: it goes with the icon.
    std::unique_ptr<QMenu> bsSkinPopupMenu2;
    QSystemTrayIcon* bsTrayIcon1 = nullptr;
};

} // namespace kzw
