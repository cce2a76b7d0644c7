#pragma once

#include "web/browserhost.h"

#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QRect;

namespace kzw {

class ChildTabBar;
class FrameThemes;

// `window` moved, and shrunk where it must be, to lie wholly inside `area`.
QRect fitInside(const QRect& window, const QRect& area);

// The child windows of the main window's MDI area and their tab bar, in one place: every child is
// taken in here, gets a tab and follows the frame theme; the tab bar shows while there is more than
// the definition page and hides when the last other child goes; a double click on a tab closes the
// active child. A child's normal place (the one it has when not maximised) lies wholly inside the
// client area. The definition page is the permanent child that browser children open behind.
class ChildWindows final : public QObject, public web::BrowserHost {
    Q_OBJECT
public:
    ChildWindows(QMdiArea& area, ChildTabBar& bar, FrameThemes& themes, QWidget& frame,
                 QObject* parent = nullptr);

    // Takes in the definition page (once, at the first show) in its permanent window, maximised and
    // the active child.
    void openDefinitionPage(QWidget* page);
    QMdiSubWindow* definitionWindow() const { return m_definition; }

    // A double click on a tab (`index` -1: the empty part of the bar) closes the active child.
    void bar1MouseDown(int index);
    // Each child is asked to close; the definition page stays, a browser child goes.
    void closeAll();

    // BrowserHost
    QMdiArea* childArea() const override { return &m_area; }
    QWidget* frame() const override { return &m_frame; }
    void addChildWindow(QMdiSubWindow* window) override;
    void bringDefinitionPageToFront() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTabBar();

    QMdiArea& m_area;
    ChildTabBar& m_bar;
    FrameThemes& m_themes;
    QWidget& m_frame;
    QPointer<QMdiSubWindow> m_definition;
};

} // namespace kzw
