#pragma once

#include "common/backgroundtask.h"
#include "learning/memoryfit.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace kzw {

// Runs a fit of the memory model on a worker thread: it reads the history at a path over a
// connection of its own, fits, and tells how far it got and what it came to. One fit at a time.
class MemoryFitRunner final : public QObject {
    Q_OBJECT
public:
    explicit MemoryFitRunner(QObject* parent = nullptr);
    ~MemoryFitRunner() override;

    // Starts a fit of the history at `historyPath`; `current`: the parameters in use. False, starting
    // nothing, while one runs.
    bool start(const QString& historyPath, const fsrs::Weights& current);
    bool isRunning() const { return m_task.isRunning(); }
    // Asks the fit under way to stop; it then finishes as cancelled.
    void cancel() { m_task.requestStop(); }

signals:
    void progressed(int done, int total);
    void finished(const kzw::MemoryFit& fit);
    void failed(const QString& text); // the history could not be read

private:
    BackgroundTask<MemoryFit> m_task;
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    QTimer m_poll; // hands the worker's progress to the window's thread
};

} // namespace kzw
