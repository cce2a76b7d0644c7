/*
 * Turns one progress report into the next gauge state.
 */
#include "web/gauge.h"

namespace kzw::web {

GaugeState progressed(GaugeState gauge, int progress, int progressMax) {
    gauge.maximum = progressMax;
    if (gauge.value > gauge.maximum)
        gauge.value = gauge.maximum;
    int value = progress > gauge.maximum ? gauge.maximum : progress;
    // Tested after the upper limit, so even a maximum of -1 gives 0.
    if (value < 0)
        value = 0;
    gauge.value = value;
    gauge.visible = gauge.value != 0;
    return gauge;
}

} // namespace kzw::web
