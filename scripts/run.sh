#!/usr/bin/env bash
# Sets everything up and starts the program. Without a display it runs the program under Xvfb,
# saves a screenshot of the main window and stops it again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

# Chromium inside the web view refuses to run as root with its sandbox on.
[[ "$(id -u)" -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$build/bin/kzw"
fi

shot="$build/screenshots/main-window.png"
mkdir -p "$(dirname "$shot")"
echo "run: no display here; starting 悦词坊 under a virtual display (Xvfb)"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1/bin/kzw" & pid=$!
    sleep "${KZW_SCREENSHOT_DELAY:-6}"
    scrot --overwrite "$2"
    kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$build" "$shot"
echo "run: screenshot of the main window saved to $shot"
