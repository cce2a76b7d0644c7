#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kzw::web {

// What browser children and their router need of the window that hosts them.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // The area the children live in.
    virtual QMdiArea* childArea() const = 0;
    // The window whose drawing is suspended while a child is made behind the definition page.
    virtual QWidget* frame() const = 0;
    // Takes a new child window into the area; the host decides its tab and the tab bar.
    virtual void addChildWindow(QMdiSubWindow* window) = 0;
    // Makes the definition page the active child again.
    virtual void bringDefinitionPageToFront() = 0;
};

} // namespace kzw::web
