#pragma once

class QLabel;
class QMainWindow;
class QMdiArea;
class QToolButton;

namespace kzw {

class ChildTabBar;
class WordListPanel;
class WordQuery;

// The main window's layout at its designed sizes, without behaviour: the window wires what these
// return.
inline constexpr int DesignedClientWidth = 896;

// The central area: the child tab bar (`bar1`) over the size bar (`pnlleftSizeBar`) that holds the
// word-list panel (`pnlleft`) on the left and the MDI client area (`mdiArea`).
struct CentralArea {
    ChildTabBar* tabBar;
    WordListPanel* panel;
    QMdiArea* area;
};
CentralArea buildCentralArea(QMainWindow& window, WordQuery& query);

// The toolbar (`bsSkinToolBar1`) with its one button "退出" (`bsSkinSpeedButton1`) at its right end;
// and the status bar (`bsSkinStatusBar1`) with its lines on the right: the open book's plan
// (`lblplan`, hidden while empty) and the sync's status (`lblsyncstatus`).
QToolButton* buildToolBar(QMainWindow& window);
struct StatusLines {
    QLabel* plan;
    QLabel* sync;
};
StatusLines buildStatusBar(QMainWindow& window);

} // namespace kzw
