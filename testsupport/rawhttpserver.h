#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kzw::test {

// An HTTP server on 127.0.0.1 that takes any method (WebDAV's too) and lets a test answer each
// request byte by byte, however badly: `answer` gets the request's method and path and a writer, and
// returns when it is done. One connection at a time; each is closed after its answer.
class RawHttpServer {
public:
    // Writes bytes to the client; false once the client has gone (or the server is stopping).
    using Write = std::function<bool(const QByteArray&)>;
    using Answer = std::function<void(const QByteArray& method, const QByteArray& path, const Write& write)>;

    explicit RawHttpServer(Answer answer)
        : m_answer(std::move(answer)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawHttpServer() {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    void serve() {
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            QByteArray request;
            char buffer[4096];
            // The head, then as much body as it announces.
            while (!request.contains("\r\n\r\n")) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            const qsizetype headEnd = request.indexOf("\r\n\r\n");
            const QByteArray head = request.left(headEnd).toLower();
            const qsizetype lengthAt = head.indexOf("content-length:");
            const qsizetype length =
                lengthAt < 0 ? 0
                             : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15)
                                   .trimmed()
                                   .toLongLong();
            while (headEnd >= 0 && request.size() - headEnd - 4 < length) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
            const Write write = [&](const QByteArray& bytes) {
                return !m_stopping && ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
                                          ssize_t(bytes.size());
            };
            if (line.size() >= 2)
                m_answer(line.at(0), line.at(1), write);
            ::close(client);
        }
    }

    Answer m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace kzw::test
