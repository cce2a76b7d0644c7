#include "app/paintthreads.h"

#include <QThreadPool>

#include <algorithm>
#include <latch>
#include <memory>

namespace kzw::app {

int startPaintThreads(int deviceRows) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = std::clamp((deviceRows + 63) / 64, 0, pool->maxThreadCount());
    // Each job waits for all the others, so the pool cannot run two on one thread.
    auto allStarted = std::make_shared<std::latch>(count);
    for (int i = 0; i < count; ++i)
        pool->start([allStarted] { allStarted->arrive_and_wait(); });
    return count;
}

} // namespace kzw::app
