#pragma once

#include "web/webbrowser.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "testsupport/httpserver.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kzw::test {

// The page browser `w1` of a window, found by its name as a screen reader or a test sees it.
inline web::WebBrowser* pageBrowser(QObject* window) {
    return window ? window->findChild<web::WebBrowser*>(QStringLiteral("w1")) : nullptr;
}

// Runs JavaScript in the page and waits for its result.
inline QVariant runJavaScript(QWebEnginePage* page, const QString& script, int timeoutMs = 10000) {
    QVariant result;
    QEventLoop loop;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

// Waits until the page has finished loading an address that satisfies `accept`.
template <typename Accept> bool waitForLoad(QWebEnginePage* page, Accept accept, int timeoutMs = 15000) {
    QEventLoop loop;
    bool ok = false;
    auto connection = QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
        if (accept(page->url())) {
            ok = finished;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return ok;
}

// A small HTTP server on 127.0.0.1 that answers every GET with a page titled after its path (or the
// page set for that path) and records the request targets as they arrived (still percent-encoded),
// favicon requests aside. A path can be made slow.
class LocalHttpServer {
public:
    LocalHttpServer()
        : m_server([this](httplib::Server& server) {
            server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
                serve(request, response);
            });
        }) {}
    QString root() const { return m_server.url(QStringLiteral("/")); }
    QString url(const QString& path) const { return root() + path; }
    // Serves `html` at `path` (which begins with "/"), after `delayMs` when given.
    void setPage(const std::string& path, const std::string& html, int delayMs = 0) {
        std::lock_guard lock(m_mutex);
        m_pages[path] = html;
        if (delayMs > 0)
            m_delays[path] = delayMs;
    }
    QStringList targets() {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        std::string body =
            "<html><head><title>served " + request.path + "</title></head><body>ok</body></html>";
        int delayMs = 0;
        {
            std::lock_guard lock(m_mutex);
            if (request.path != "/favicon.ico") // the browser's own request, not the program's
                m_targets << QString::fromStdString(request.target);
            if (const auto page = m_pages.find(request.path); page != m_pages.end())
                body = page->second;
            if (const auto slow = m_delays.find(request.path); slow != m_delays.end())
                delayMs = slow->second;
        }
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        response.set_content(body, "text/html; charset=utf-8");
    }

    std::mutex m_mutex;
    QStringList m_targets;
    std::map<std::string, std::string> m_pages;
    std::map<std::string, int> m_delays;
    TestHttpServer m_server; // last: it stops before what its handler reads goes
};

} // namespace kzw::test
