/*
 * Builds the main window's central area, toolbar and status bar, one function for each, and hands
 * back the widgets the caller fills or connects. Each function attaches what it makes to the
 * window, and the functions don't depend on one another. Qt's parent ownership deletes the widgets
 * with the window, so the returned pointers are borrowed.
 */
#include "shell/mainlayout.h"

#include "common/drawnicons.h"
#include "shell/childtabbar.h"
#include "shell/wordlistpanel.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kzw {

namespace {

constexpr int LeftPanelWidth = 241;
constexpr int SizeBarWidth = 7;

} // namespace

CentralArea buildCentralArea(QMainWindow& window, WordQuery& query) {
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* area = new QMdiArea(central);
    area->setObjectName(QStringLiteral("mdiArea"));
    area->setBackground(QColor(0x8e, 0xa9, 0xcf));
    // The tab bar is given the MDI area, so the area is made first although it sits lower in the
    // layout.
    auto* bar1 = new ChildTabBar(area, central);
    bar1->setFixedHeight(21);
    column->addWidget(bar1);

    auto* sizeBar = new QSplitter(Qt::Horizontal, central);
    sizeBar->setObjectName(QStringLiteral("pnlleftSizeBar"));
    sizeBar->setHandleWidth(SizeBarWidth);
    sizeBar->setChildrenCollapsible(false);
    auto* panel = new WordListPanel(query, sizeBar);
    sizeBar->addWidget(panel);
    sizeBar->addWidget(area);
    // Only the MDI area stretches: width gained by the window goes to it and the panel keeps its
    // own.
    sizeBar->setStretchFactor(0, 0);
    sizeBar->setStretchFactor(1, 1);
    // At the designed width this gives 241 for the panel and 896 - 241 - 7 = 648 for the MDI area.
    sizeBar->setSizes({LeftPanelWidth, DesignedClientWidth - LeftPanelWidth - SizeBarWidth});
    column->addWidget(sizeBar, 1);
    window.setCentralWidget(central);
    return {bar1, panel, area};
}

QToolButton* buildToolBar(QMainWindow& window) {
    auto* toolBar = new QToolBar(&window);
    toolBar->setObjectName(QStringLiteral("bsSkinToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(25);
    // The empty expanding widget takes up the free width and so pushes the button to the right
    // end.
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    auto* exit = new QToolButton(toolBar);
    exit->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    exit->setText(QStringLiteral("退出"));
    exit->setIcon(exitIcon());
    exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exit->setAutoRaise(true);
    exit->setFixedWidth(49);
    toolBar->addWidget(exit);
    window.addToolBar(Qt::TopToolBarArea, toolBar);
    return exit;
}

StatusLines buildStatusBar(QMainWindow& window) {
    QStatusBar* status = window.statusBar();
    status->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    status->setSizeGripEnabled(false);
    status->setFixedHeight(21);
    StatusLines lines{new QLabel(status), new QLabel(status)};
    lines.plan->setObjectName(QStringLiteral("lblplan"));
    // Hidden explicitly, so showing the window doesn't reveal it; the caller makes it visible once
    // it has text.
    lines.plan->hide();
    lines.sync->setObjectName(QStringLiteral("lblsyncstatus"));
    status->addPermanentWidget(lines.plan);
    status->addPermanentWidget(lines.sync);
    return lines;
}

} // namespace kzw
