#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace kzw {

// Runs one job at a time on a worker thread of its own, for work that must not hold up the window
// (deriving a key, a download, writing an export). The job polls the stop flag it is given. Its
// result is either collected with take(), which waits for it, or delivered to a callback on a
// receiver's thread (the GUI thread) through its event loop, and so is what it threw; a receiver
// gone by then receives nothing. This is the program's one way to run work on another thread.
// Destroying the task raises the stop flag and waits for the job, so a job never outlives the
// objects it uses.
template <typename Result>
class BackgroundTask final {
public:
    using Job = std::function<Result(const std::atomic<bool>& stop)>;

    BackgroundTask() = default;
    ~BackgroundTask() { stopAndWait(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts `job`; its result (or what it threw) waits for take(). False, starting nothing, while
    // the last job still runs.
    bool start(Job job) {
        return launch([this, job = std::move(job)] {
            try {
                m_result.emplace(job(m_stop));
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    }

    // Starts `job`; `done` is called with its result on `receiver`'s thread, or `failed` with the
    // text of what it threw. The task is no longer running by the time either runs, so it may start
    // the next job. False, starting nothing, while the last job still runs.
    bool start(Job job, QObject* receiver, std::function<void(const Result&)> done,
               std::function<void(const QString& reason)> failed) {
        return launch([this, job = std::move(job), receiver = QPointer<QObject>(receiver),
                       done = std::move(done), failed = std::move(failed)] {
            std::optional<Result> result;
            QString reason;
            try {
                result.emplace(job(m_stop));
            } catch (const std::exception& error) {
                reason = QString::fromUtf8(error.what());
            } catch (...) {
                reason = QStringLiteral("unknown failure");
            }
            m_running = false;
            if (!receiver)
                return;
            if (result)
                QMetaObject::invokeMethod(
                    receiver.data(), [done, value = std::move(*result)] { done(value); },
                    Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(
                    receiver.data(), [failed, reason] { failed(reason); }, Qt::QueuedConnection);
        });
    }

    bool isRunning() const { return m_running.load(); }
    // Whether a job was started whose result take() has not collected yet.
    bool hasPending() const { return m_thread.joinable() && m_collect; }

    // Waits for the job started with start(job) and hands over its result, or throws what it threw.
    Result take() {
        wait();
        m_collect = false;
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        Result result = std::move(*m_result);
        m_result.reset();
        return result;
    }

    // Asks the running job to stop; it ends at its next look at the flag.
    void requestStop() { m_stop = true; }
    void stopAndWait() {
        requestStop();
        wait();
    }

private:
    bool launch(std::function<void()> body) {
        if (m_running)
            return false;
        wait(); // the last job has ended; collect its thread
        m_stop = false;
        m_running = true;
        m_collect = true;
        m_thread = std::thread([this, body = std::move(body)] {
            body();
            m_running = false;
        });
        return true;
    }
    void wait() {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    bool m_collect = false;
    std::optional<Result> m_result;
    std::exception_ptr m_failure;
};

} // namespace kzw
