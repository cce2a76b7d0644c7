#pragma once

#include "common/heaptrim.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace kzw::web {

// Painting a page allocates and frees megabytes on the main thread, most of all where OpenGL is
// drawn in software; the C library keeps what was freed mapped, so the process holds it as if in
// use. This gives it back once no page has finished loading for `quiet`: one trim after a burst of
// pages, none while the learner is clicking through words.
class QuietHeapTrim {
public:
    explicit QuietHeapTrim(std::chrono::milliseconds quiet = std::chrono::seconds(2),
                           std::function<void()> trim = releaseFreeHeap);

    // A page finished loading: trims after `quiet` unless another page finishes before.
    void pageLoaded();

private:
    QTimer m_timer;
};

} // namespace kzw::web
