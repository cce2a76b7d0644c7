#pragma once

#include <functional>

class QWidget;

namespace kzw {

// Runs `then` once, from the event loop, right after `window`'s first frame has been painted, or
// `waitMs` after its first show where nothing is painted. What a window shows later (a web engine
// starting) can so wait until the window itself is on the screen.
void afterFirstFrame(QWidget& window, int waitMs, std::function<void()> then);

} // namespace kzw
