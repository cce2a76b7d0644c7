#pragma once

#include "net/httpfetch.h"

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
        m_reply = {true, 200, body, {}};
    }
    void fail(const QString& error) {
        std::lock_guard lock(m_mutex);
        m_reply = {false, 0, {}, error};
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
    net::FetchResult get(const QString& url, const net::FetchLimits&, const std::atomic<bool>* cancel) override {
        std::unique_lock lock(m_mutex);
        m_requested << url;
        while (m_held && !(cancel && cancel->load()))
            m_released.wait_for(lock, std::chrono::milliseconds(20));
        if (cancel && cancel->load())
            return {false, 0, {}, QStringLiteral("cancelled")};
        return m_reply;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    net::FetchResult m_reply{false, 0, {}, QStringLiteral("no reply set")};
    QStringList m_requested;
};

} // namespace kzw::test
