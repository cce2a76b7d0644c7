#pragma once

#include "net/httpfetch.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kzw::test {

// Answers every GET with one set reply (a failure unless told otherwise) and records the addresses
// asked for. Safe to call from a worker thread.
class FakeFetcher final : public net::HttpFetcher {
public:
    void answer(const QByteArray& body) {
        std::lock_guard lock(m_mutex);
        m_reply = {true, net::FetchFailure::None, 200, body, {}};
    }
    void fail(const QString& error) {
        std::lock_guard lock(m_mutex);
        m_reply = {false, net::FetchFailure::Unreachable, 0, {}, error};
    }
    // A reply for one address only.
    void answerAt(const QString& url, const net::FetchResult& reply) {
        std::lock_guard lock(m_mutex);
        m_replies[url] = reply;
    }
    // The credentials each request came with ("user:password", or empty).
    QStringList credentials() {
        std::lock_guard lock(m_mutex);
        return m_credentials;
    }
    // Replies wait until release() (or until the request is cancelled).
    void hold() {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    QStringList requested() {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }
    net::FetchResult get(const QString& url, const net::FetchLimits& limits,
                         const std::atomic<bool>* cancel) override {
        std::unique_lock lock(m_mutex);
        m_requested << url;
        m_credentials << (limits.user.isEmpty() ? QString() : limits.user + u':' + limits.password);
        while (m_held && !(cancel && cancel->load()))
            m_released.wait_for(lock, std::chrono::milliseconds(20));
        if (cancel && cancel->load())
            return {false, net::FetchFailure::Cancelled, 0, {}, QStringLiteral("cancelled")};
        net::FetchResult reply = m_replies.value(url, m_reply);
        if (reply.ok && reply.body.size() > limits.maxBodyBytes)
            return {false, net::FetchFailure::TooLong, reply.status, {}, QStringLiteral("too long")};
        // A streaming request gets the body through its sink, as a real fetch gives it.
        if (reply.ok && limits.sink) {
            if (!limits.sink(reply.body.constData(), reply.body.size()))
                return {false, net::FetchFailure::Cancelled, reply.status, {}, QStringLiteral("refused")};
            reply.body.clear();
        }
        return reply;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    net::FetchResult m_reply{false, net::FetchFailure::Unreachable, 0, {}, QStringLiteral("no reply set")};
    QHash<QString, net::FetchResult> m_replies;
    QStringList m_requested;
    QStringList m_credentials;
};

} // namespace kzw::test
