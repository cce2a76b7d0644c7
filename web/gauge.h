#pragma once

namespace kzw::web {

// The download gauge of a browser child: its range is 0 to `maximum`.
struct GaugeState {
    int maximum = 100;
    int value = 50; // half full until the first progress report
    bool visible = true;

    friend bool operator==(const GaugeState&, const GaugeState&) = default;
};

// The gauge after a progress report: the maximum becomes `progressMax` (a value above it is lowered
// to it), the value becomes `progress` limited to 0..maximum (the -1 of a finished download becomes
// 0), and the gauge shows only while its value is not 0.
GaugeState progressed(GaugeState gauge, int progress, int progressMax);

} // namespace kzw::web
