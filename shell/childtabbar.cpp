/*
 * Keeps a tab bar and an MDI area in step both ways: a child activated in the area becomes the
 * current tab, and a tab made current activates its child. While m_following is set, the bar is
 * changing itself and its currentChanged signal is not passed back to the area. A tab finds its
 * child by the pointer in its tab data, not by position, because tabs can be dragged.
 */
#include "shell/childtabbar.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kzw {

ChildTabBar::ChildTabBar(QMdiArea* area, QWidget* parent)
    : QTabBar(parent)
    , m_area(area) {
    setObjectName(QStringLiteral("bar1"));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    // Without this the bar could stretch its tabs beyond the width tabSizeHint() gives.
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
    connect(m_area, &QMdiArea::subWindowActivated, this, &ChildTabBar::onSubWindowActivated);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (m_following)
            return;
        if (QMdiSubWindow* window = windowAt(index))
            m_area->setActiveSubWindow(window);
    });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) {
        // This only asks the child to close; its tab stays until the child is destroyed.
        if (QMdiSubWindow* window = windowAt(index))
            window->close();
    });
}

void ChildTabBar::track(QMdiSubWindow* window) {
    if (!window || indexOf(window) >= 0)
        return;
    m_following = true;
    const int index = addTab(window->windowTitle());
    setTabData(index, QVariant::fromValue(static_cast<QObject*>(window)));
    setTabToolTip(index, window->windowTitle());
    m_following = false;
    window->installEventFilter(this);
    // By now only the QObject part of the child is left, so the pointer is compared and not cast
    // to QMdiSubWindow. Removing the current tab makes a neighbour current, which must not
    // activate that child in the area.
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        for (int i = 0; i < count(); ++i) {
            if (tabData(i).value<QObject*>() == gone) {
                m_following = true;
                removeTab(i);
                m_following = false;
                return;
            }
        }
    });
}

QMdiSubWindow* ChildTabBar::windowAt(int index) const {
    return index < 0 || index >= count() ? nullptr
                                         : qobject_cast<QMdiSubWindow*>(tabData(index).value<QObject*>());
}

int ChildTabBar::indexOf(const QMdiSubWindow* window) const {
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).value<QObject*>() == window)
            return i;
    }
    return -1;
}

QSize ChildTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    size.setWidth(TabWidth);
    return size;
}

bool ChildTabBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        const int index = indexOf(qobject_cast<QMdiSubWindow*>(watched));
        if (index >= 0) {
            const QString caption = static_cast<QWidget*>(watched)->windowTitle();
            setTabText(index, caption);
            setTabToolTip(index, caption);
        }
    }
    return QTabBar::eventFilter(watched, event);
}

void ChildTabBar::onSubWindowActivated(QMdiSubWindow* window) {
    // The area passes null when no child is active; no tab matches and the bar keeps its current
    // one.
    const int index = indexOf(window);
    if (index < 0 || index == currentIndex())
        return;
    m_following = true;
    setCurrentIndex(index);
    m_following = false;
}

} // namespace kzw
