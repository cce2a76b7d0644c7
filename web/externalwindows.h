#pragma once

#include "web/newwindowfactory.h"

#include <QUrl>

#include <functional>

namespace kzw::web {
class WebEnvironment;
}

namespace kzw::web {

// New windows that open in the desktop's default web browser instead of inside the program (the
// banner's links). The request gets a short-lived page whose first web address goes to `open` and
// is not loaded; the page then goes. Only http and https addresses leave the program.
class ExternalWindows final : public web::NewWindowFactory {
public:
    using Opener = std::function<void(const QUrl&)>;

    // `open` defaults to the desktop's handler (QDesktopServices). The pages live in `web`'s profile.
    explicit ExternalWindows(web::WebEnvironment& web, Opener open = {});

    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    web::WebEnvironment& m_web;
    Opener m_open;
};

} // namespace kzw::web
