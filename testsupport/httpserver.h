#pragma once

#include <QString>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kzw::test {

// A cpp-httplib server on 127.0.0.1 and a free port, serving the routes a test gives it from a
// thread of its own until it goes.
class TestHttpServer {
public:
    explicit TestHttpServer(const std::function<void(httplib::Server&)>& routes) {
        routes(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the loop runs would be lost, leaving the loop running for ever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestHttpServer() {
        m_server.stop();
        m_thread.join();
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path` (which begins with "/").
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace kzw::test
