#include "shell/childwindows.h"

#include "shell/appearance.h"
#include "shell/childtabbar.h"
#include "shell/permanentsubwindow.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

#include <algorithm>

namespace kzw {

ChildWindows::ChildWindows(QMdiArea& area, ChildTabBar& bar, FrameThemes& themes, QWidget& frame,
                           QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_bar(bar)
    , m_themes(themes)
    , m_frame(frame) {
    m_bar.hide();
    connect(&m_bar, &QTabBar::tabBarDoubleClicked, this, &ChildWindows::bar1MouseDown);
}

QRect fitInside(const QRect& window, const QRect& area) {
    const QSize size = window.size().boundedTo(area.size());
    const QPoint at(std::clamp(window.x(), area.left(), area.right() + 1 - size.width()),
                    std::clamp(window.y(), area.top(), area.bottom() + 1 - size.height()));
    return QRect(at, size);
}

void ChildWindows::addChildWindow(QMdiSubWindow* window) {
    m_area.addSubWindow(window);
    // Its normal place lies wholly inside the client area, also when the tab bar has taken room
    // since the child was placed, or the main window has become smaller.
    const auto keepInside = [this, window] {
        if (!m_area.viewport()->rect().isEmpty())
            window->setGeometry(fitInside(window->geometry(), m_area.viewport()->rect()));
    };
    keepInside();
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [keepInside](Qt::WindowStates, Qt::WindowStates now) {
                if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                    keepInside();
            });
    m_bar.track(window);
    m_themes.follow(window);
    // Shown and closed children change what the bar shows; a closed child is hidden before it goes.
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &ChildWindows::updateTabBar, Qt::QueuedConnection);
    updateTabBar();
}

void ChildWindows::openDefinitionPage(QWidget* page) {
    auto* window = new PermanentSubWindow;
    window->setWidget(page);
    window->setWindowTitle(page->windowTitle());
    m_definition = window;
    addChildWindow(window);
    window->showMaximized();
    m_area.setActiveSubWindow(window);
}

void ChildWindows::bringDefinitionPageToFront() {
    if (m_definition)
        m_area.setActiveSubWindow(m_definition);
}

void ChildWindows::bar1MouseDown(int index) {
    if (index < 0)
        return;
    // The first press of the double click has brought the tab's child forward: it is the one closed.
    m_frame.setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { m_frame.setUpdatesEnabled(true); });
    if (QMdiSubWindow* active = m_area.currentSubWindow())
        active->close();
}

void ChildWindows::closeAll() {
    m_area.closeAllSubWindows();
}

bool ChildWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        updateTabBar();
    return QObject::eventFilter(watched, event);
}

void ChildWindows::updateTabBar() {
    int open = 0;
    for (const QMdiSubWindow* window : m_area.subWindowList())
        open += window->isHidden() ? 0 : 1;
    m_bar.setVisible(open > 1);
}

} // namespace kzw
