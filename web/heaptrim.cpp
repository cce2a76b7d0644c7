/*
 * Each pageLoaded call restarts one single-shot timer, whose timeout runs the trim; this needs a
 * running event loop.
 */
#include "web/heaptrim.h"

namespace kzw::web {

QuietHeapTrim::QuietHeapTrim(std::chrono::milliseconds quiet, std::function<void()> trim) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(quiet);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(trim));
}

void QuietHeapTrim::pageLoaded() {
    m_timer.start(); // restarts a pending wait
}

} // namespace kzw::web
