/*
 * Puts off a step until a window has been painted, with an event filter on the window and timers.
 * The first show starts the fallback timer, each paint after it posts a run, and the first run to
 * arrive takes the step.
 */
#include "shell/firstframe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kzw {

namespace {

// Watches the window until its first frame, runs the step once and goes.
class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QWidget& window, int waitMs, std::function<void()> then)
        : QObject(&window)
        , m_waitMs(waitMs)
        , m_then(std::move(then)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            QTimer::singleShot(m_waitMs, this, &FirstFrameWatch::run);
        } else if (event->type() == QEvent::Paint && m_shown) {
            // The filter sees the paint before the window does, so the zero timer lets the drawing
            // finish first.
            QTimer::singleShot(0, this, &FirstFrameWatch::run);
        }
        return false;
    }

private:
    void run() {
        if (!m_then)
            return;
        // Emptying m_then before the call turns later runs into no-ops.
        const auto then = std::exchange(m_then, nullptr);
        deleteLater();
        then();
    }

    int m_waitMs;
    std::function<void()> m_then;
    bool m_shown = false;
};

} // namespace

void afterFirstFrame(QWidget& window, int waitMs, std::function<void()> then) {
    new FirstFrameWatch(window, waitMs, std::move(then));
}

} // namespace kzw
