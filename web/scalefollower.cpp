#include "web/scalefollower.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kzw::web {

ScaleFollower::ScaleFollower(QWidget& view)
    : QObject(&view)
    , m_view(view) {
    m_view.installEventFilter(this);
}

bool ScaleFollower::eventFilter(QObject* watched, QEvent* event) {
    // The window is known once the view shows, and changes when the view moves to another; its
    // native window may be made anew (a web view joining a window does that).
    if (watched == &m_view && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        watchWindow();
    else if (watched == m_top && event->type() == QEvent::WinIdChange)
        followScreen();
    return QObject::eventFilter(watched, event);
}

void ScaleFollower::watchWindow() {
    QWidget* top = m_view.window();
    if (top != m_top) {
        if (m_top)
            m_top->removeEventFilter(this);
        m_top = top;
        m_top->installEventFilter(this);
    }
    followScreen();
}

void ScaleFollower::followScreen() {
    for (const QMetaObject::Connection& connection : m_screen)
        disconnect(connection);
    m_screen.clear();
    m_scale = m_view.devicePixelRatioF();
    QWindow* window = m_top ? m_top->windowHandle() : nullptr;
    if (!window)
        return;
    m_screen.push_back(connect(window, &QWindow::screenChanged, this, &ScaleFollower::followScreen));
    if (QScreen* screen = window->screen()) {
        // The scale is the platform's to set; it has changed by the time the event loop comes back.
        constexpr auto queued = Qt::QueuedConnection;
        m_screen.push_back(
            connect(screen, &QScreen::geometryChanged, this, &ScaleFollower::checkScale, queued));
        m_screen.push_back(
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScaleFollower::checkScale, queued));
        m_screen.push_back(
            connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScaleFollower::checkScale, queued));
    }
}

void ScaleFollower::checkScale() {
    if (m_view.devicePixelRatioF() == m_scale)
        return;
    m_scale = m_view.devicePixelRatioF();
    nudge();
}

void ScaleFollower::nudge() {
    const QSize size = m_view.size();
    if (size.isEmpty())
        return;
    m_view.resize(size.width() + 1, size.height());
    QTimer::singleShot(0, &m_view, [view = &m_view, size] { view->resize(size); });
}

} // namespace kzw::web
