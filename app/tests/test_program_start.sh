#!/usr/bin/env bash
# The program itself, started as the learner starts it on an X11 desktop (a virtual one): the
# executable needs none of the web engine's libraries; they come with the module kzw_web once the
# window is shown, the definition page then loads its first page, and no OpenGL driver is loaded.
set -uo pipefail

program="$1"
home="$(mktemp -d)"
pid=""
program_pid=""
# Ends the program; xvfb-run, which waits for it, then ends its X server.
stop() {
    [[ -z "$program_pid" ]] || kill "$program_pid" 2>/dev/null
    if [[ -n "$pid" ]]; then
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$home"
}
trap stop EXIT
passed=0
failed=0
check() { if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi; }

needed="$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
check "the program needs no library of the web engine or of Qt Quick" \
    '[[ -n "$needed" ]] && ! grep -qE "WebEngine|Qt6Quick|Qt6Qml" <<<"$needed"'

# Its own empty data and runtime folders, the modules beside the program as installed, no display.
mkdir -p "$home/run" && chmod 700 "$home/run"
env -u KZW_MODULE_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" KZW_STARTUP_TRACE=1 \
    QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$program" 2>"$home/trace" >/dev/null &
pid=$!
# The program itself, a child of xvfb-run: the copy of kzw started with this home.
find_program() {
    local candidate
    for candidate in $(pgrep -x kzw); do
        tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qxF "HOME=$home" && program_pid="$candidate"
    done
}
for _ in $(seq 600); do
    grep -q "home page loaded" "$home/trace" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
steps="$(sed -n 's/^kzw-startup [0-9]* //p' "$home/trace")"
check "the definition page loaded its first page" 'grep -qx "home page loaded" <<<"$steps"'
check "the web engine came after the window was shown" \
    '[[ "$(grep -nx "window shown" <<<"$steps" | cut -d: -f1)" -lt "$(grep -nx "web module loaded" <<<"$steps" | cut -d: -f1)" ]]'
find_program
maps="$(cat "/proc/$program_pid/maps" 2>/dev/null)"
check "the web engine is loaded from the module" 'grep -q "modules/libkzw_web.so" <<<"$maps" && grep -q "libQt6WebEngineCore" <<<"$maps"'
check "no OpenGL driver is loaded" '[[ -n "$maps" ]] && ! grep -qE "_dri\.so|libGLX_mesa|libEGL_mesa" <<<"$maps"'
((failed == 0)) || { echo "the program's messages:"; grep -v "^ *\*" "$home/trace" | tail -20; }

echo "$passed passed, $failed failed"
((failed == 0))
