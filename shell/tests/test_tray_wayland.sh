#!/usr/bin/env bash
# "隐藏到托盘" natively on Wayland: a headless sway, a session bus with a StatusNotifier watcher (as
# a desktop's panel provides), and the main window, whose menu "基础设置" is opened and whose command
# is chosen with keys the compositor delivers to the menu. The icon must register with the watcher and the window must leave the
# compositor's tree, not only Qt's idea of it.
set -uo pipefail

probe="$1"
for program in sway swaymsg dbus-daemon wtype; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done
[[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ]] ||
    { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/../../testsupport/headless_sway.sh"
start_headless_sway 'output HEADLESS-1 resolution 1280x800 scale 1'
"${as_user[@]}" "${session[@]}" dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
stop_also+=($!)
for _ in $(seq 50); do
    address="$(head -n 1 "$work/bus" 2>/dev/null)"
    [[ -n "$address" ]] && break
    sleep 0.1
done
[[ -n "$address" ]] || { echo "FAIL: the session bus did not start"; exit 1; }
desktop=("${session[@]}" DBUS_SESSION_BUS_ADDRESS="$address" WAYLAND_DISPLAY="$display" QT_QPA_PLATFORM=wayland)

# Waits until `file` has the line `want`; false after `seconds`.
has_line() {
    local file="$1" want="$2" seconds="$3"
    for _ in $(seq $((seconds * 10))); do
        grep -qx -- "$want" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
# Whether sway's tree holds the probe's window.
mapped() {
    "${as_user[@]}" "${session[@]}" SWAYSOCK="$socket" swaymsg -t get_tree | grep -q '"app_id": "kzw-tray-probe"'
}

"${as_user[@]}" "${desktop[@]}" "$probe" --watcher >"$work/watcher" 2>"$work/watcher.log" &
watcher=$!
stop_also+=("$watcher")
has_line "$work/watcher" watching 10 || { echo "FAIL: the watcher did not start"; cat "$work/watcher.log"; exit 1; }

mkfifo "$work/input"
"${as_user[@]}" "${desktop[@]}" "$probe" <"$work/input" >"$work/window" 2>"$work/window.log" &
window=$!
stop_also+=("$window")
exec 4>"$work/input"
has_line "$work/window" shown 20 || { echo "FAIL: the window did not show"; cat "$work/window.log"; exit 1; }
mapped || { echo "FAIL: the shown window is not in sway's tree"; exit 1; }

# The menu opens as a popup of the compositor's; the command is chosen with keys the compositor
# delivers to it, as the learner's Down and Return.
echo open >&4
for _ in $(seq 100); do
    opened="$(grep -m 1 '^opened ' "$work/window")" && break
    sleep 0.1
done
[[ -n "$opened" ]] || { echo "FAIL: the menu did not open"; cat "$work/window" "$work/window.log"; exit 1; }
read -r _ downs <<<"$opened"
# One keyboard for all the keys, as a keyboard that comes or goes ends the menu's grab; its first key
# (a Shift) readies it and may be lost.
keys=()
for _ in $(seq "$downs"); do keys+=(-k Down); done
"${as_user[@]}" "${desktop[@]}" wtype -d 50 -P Shift_L -p Shift_L -s 300 "${keys[@]}" -k Return -s 300
has_line "$work/window" hidden 10 || { echo "FAIL: the command did not hide the window"; cat "$work/window" "$work/window.log"; exit 1; }
for _ in $(seq 30); do
    mapped || break
    sleep 0.1
done
if mapped; then
    echo "FAIL: Qt hid the window, but sway still shows it"
    exit 1
fi
grep -q '^registered ' "$work/watcher" || { echo "FAIL: no icon registered with the watcher"; exit 1; }
echo "PASS: the window left the screen and its icon registered"
