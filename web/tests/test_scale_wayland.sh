#!/usr/bin/env bash
# A web view in a child window follows a scale change of the output its window is on, natively on
# Wayland: a headless sway, its output set from scale 1 to 2 while the page shows. The page must
# take the new scale (window.devicePixelRatio 2) within a few seconds, not stay laid out for 1.
set -uo pipefail

probe="$1"
command -v sway >/dev/null && command -v swaymsg >/dev/null || { echo "SKIP: sway is not installed"; exit 77; }
[[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ]] ||
    { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/headless_sway.sh"
# Floating, the window keeps its size when the scale changes, as on a desktop: only the scale moves.
start_headless_sway $'output HEADLESS-1 resolution 1600x1000 scale 1\nfor_window [title=".*"] floating enable'

mkfifo "$work/input"
"${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$display" QT_QPA_PLATFORM=wayland QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    "$probe" <"$work/input" >"$work/scales" 2>"$work/probe.log" &
viewer=$!
stop_also+=("$viewer")
exec 3>"$work/input"

# Waits until the probe's last report is `want`; false after `seconds`.
reports() {
    local want="$1" seconds="$2"
    for _ in $(seq $((seconds * 10))); do
        [[ "$(tail -n 1 "$work/scales")" == "$want" ]] && return 0
        sleep 0.1
    done
    return 1
}
reports "scale 1 1" 30 || { echo "FAIL: the page never showed at scale 1"; tail -3 "$work/scales" "$work/probe.log"; exit 1; }
"${as_user[@]}" swaymsg -s "$socket" output HEADLESS-1 scale 2 >/dev/null
if reports "scale 2 2" 10; then
    echo "scale: the page follows its window from scale 1 to 2"
    exit 0
fi
echo "FAIL: after the output's scale changed the page stayed at: $(tail -n 1 "$work/scales")"
exit 1
