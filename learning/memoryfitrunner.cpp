/*
 * Runs a fit on a background task while a 50 ms timer reads the progress that the worker leaves in
 * two atomics. The worker itself emits no signals.
 */
#include "learning/memoryfitrunner.h"

#include "vocabulary/progresslog.h"

namespace kzw {

MemoryFitRunner::MemoryFitRunner(QObject* parent)
    : QObject(parent) {
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        // The total stays 0 until the fit first reports, so nothing is emitted while the history
        // is being read.
        if (m_total > 0)
            emit progressed(m_done, m_total);
    });
}

MemoryFitRunner::~MemoryFitRunner() = default;

bool MemoryFitRunner::start(const QString& historyPath, const fsrs::Weights& current) {
    if (m_task.isRunning())
        return false;
    // Reset before the start, so that the first ticks can't show the previous fit's numbers.
    m_done = 0;
    m_total = 0;
    const bool started = m_task.start(
        [this, historyPath, current](const std::atomic<bool>& stop) {
            const std::vector<LevelChange> history = ProgressLog(historyPath).history();
            return fitMemory(history, current, [this, &stop](int done, int total) {
                m_done = done;
                m_total = total;
                return !stop;
            });
        },
        this,
        [this](const MemoryFit& fit) {
            m_poll.stop();
            emit finished(fit);
        },
        [this](const QString& reason) {
            m_poll.stop();
            emit failed(reason);
        });
    if (started)
        m_poll.start();
    return started;
}

} // namespace kzw
