#pragma once

#include <QWebEnginePage>

namespace kzw::web {

// Where a page's request for a new window goes (a link with a new-window target, window.open).
// The page asks it while the request is under way; the returned page receives the new window's
// content. Handed to a browser at construction; a browser without one opens nothing.
class NewWindowFactory {
public:
    virtual ~NewWindowFactory() = default;
    // The page that loads the new window's content, or nullptr to open nothing.
    virtual QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type) = 0;
};

} // namespace kzw::web
