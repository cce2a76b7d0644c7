#!/usr/bin/env bash
# Start-up time and memory against the vocabulary programs learners already use, measured alike in
# one run under Xvfb, each with an empty configuration: the time from the process start to its first
# visible window (polled every 5 ms); the time to its finished picture ("visually complete": the
# last frame of the screen never shown before, sampled about every 25 ms by kzw_bench_frames, with
# nothing new for 1.5 s after it); and the summed PSS of the whole process tree 3 s after that.
# 悦词坊 is measured once more with a word page shown and with two browser windows open. Two floors
# stand beside it: a plain Qt Widgets window (menu bar, status bar, a lazy 5,407-row table, 1024×768)
# for its first window, and a bare Qt WebEngine window (one view, one short page) drawn the
# program's way (Qt Quick's software renderer, no OpenGL integration on X11) for its finished
# picture and memory. The same bare view as built (drawing through OpenGL) is listed for reference.
# KWordQuiz and Parley are installed from Debian when missing. Every program finds a sound server, as
# on a desktop (a private PulseAudio daemon with a null sink). The programs take turns run by run, so
# a machine whose load changes within a minute weighs on all of them alike.
# Usage: bench/startup_peers.sh [runs, 7 unless given]
# With KZW_BENCH_SMOKE set (the test command's smoke run) nothing is built or installed, and peers
# that are not installed are left out.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
runs="${1:-7}"
[[ -n "${KZW_BENCH_SMOKE:-}" ]] || "$root/scripts/setup.sh"
need=()
for tool in xdotool kwordquiz parley; do command -v "$tool" >/dev/null || need+=("$tool"); done
if ((${#need[@]})) && [[ -z "${KZW_BENCH_SMOKE:-}" ]]; then
    sudo=(); [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
[[ "$(id -u)" -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1

if [[ -z "${KZW_BENCH_IN_XVFB:-}" ]]; then
    exec env KZW_BENCH_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
# Real windows on the virtual screen, whatever the caller's environment says.
export QT_QPA_PLATFORM=xcb

# A desktop has a sound server: a private PulseAudio daemon with a null sink stands in for it, so
# every program starts as it would there (悦词坊 then makes its speech engine at the first word).
sound="$(mktemp -d)"
chmod 700 "$sound"
sound_pid=""
if command -v pulseaudio >/dev/null; then
    printf 'autospawn = no\n' >"$sound/client.conf"
    HOME="$sound" XDG_RUNTIME_DIR="$sound" XDG_CONFIG_HOME="$sound/config" PULSE_CLIENTCONFIG="$sound/client.conf" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false --log-target=stderr \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$sound/native" \
        -L "module-null-sink sink_name=speakers" 2>"$sound/log" &
    sound_pid=$!
    for _ in $(seq 100); do [[ -S "$sound/native" ]] && break; sleep 0.05; done
    export PULSE_SERVER="unix:$sound/native" PULSE_CLIENTCONFIG="$sound/client.conf"
fi

# PSS of a process and all its descendants, in KiB.
tree_pss() {
    local pid="$1" total=0 child
    total=$(awk '/^Pss:/ {s += $2} END {print s + 0}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        total=$((total + $(tree_pss "$child")))
    done
    echo "$total"
}

# measure_once NAME SCENE COMMAND...: prints "name scene window-ms kib complete-ms" for one run, or
# "name scene failed".
measure_once() {
    local name="$1" scene="$2"; shift 2
    local home; home="$(mktemp -d)"
    mkdir -p "$home/run" && chmod 700 "$home/run"
    "$build/bench/kzw_bench_frames" >"$home/frames" 2>/dev/null &
    local frames=$!
    until grep -q ready "$home/frames" 2>/dev/null; do sleep 0.01; done
    local start; start=$(date +%s%N)
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" "$@" >"$home/output" 2>&1 &
    local pid=$!
    local window="" deadline=$((SECONDS + 60))
    while [[ -z "$window" ]]; do
        window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)"
        [[ -n "$window" ]] || sleep 0.005
        if ! kill -0 "$pid" 2>/dev/null || ((SECONDS > deadline)); then
            kill "$pid" "$frames" 2>/dev/null || true
            wait "$pid" "$frames" 2>/dev/null || true
            echo "$name $scene failed"
            grep -v '^ *\*' "$home/output" | tail -5 | sed 's/^/    /' >&2
            return
        fi
    done
    local ms=$(( ($(date +%s%N) - start) / 1000000 ))
    wait "$frames" || true
    local last; last="$(sed -n 's/^done //p' "$home/frames")"
    local complete=0
    [[ -z "$last" || "$last" -eq 0 ]] || complete=$(( last - start / 1000000 ))
    [[ "$scene" == start ]] || click_word "$window"
    sleep 3
    local kib; kib="$(tree_pss "$pid")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    echo "$name $scene $ms $kib $complete"
}

# The first word of the list, where the grid lays it out in the main window.
click_word() { xdotool mousemove --window "$1" 90 122 click 1 || true; }

# A copy of the program folder whose home page opens two browser windows as it loads.
browsers="$(mktemp -d)"
trap 'rm -rf "$browsers"' EXIT
cp -r "$build/bin/res" "$build/bin/modules" "$build/bin/wd.cfg" "$build/bin/xs.cfg" "$browsers/"
cp "$build/bin/kzw" "$browsers/kzw"
cat >"$browsers/res/open-two.html" <<'HTML'
<html><head><title>two windows</title></head><body>
<script>window.open('kzw://app/res/home.html'); window.open('kzw://app/res/home.html');</script>
</body></html>
HTML
password="$(sed -n 's/^KZW_SETTINGS_PASSWORD:STRING=//p' "$build/CMakeCache.txt")"
# The settings store's raw key, as the program derives it from the build's password.
key="$(printf 'kzw settings key\n%s' "$password" | sha256sum | cut -d' ' -f1)"
sqlcipher "$browsers/xs.cfg" "PRAGMA key=\"x'$key'\"; UPDATE cfg SET firstpageurl='kzw://app/res/open-two.html';" >/dev/null

results="$(mktemp)"
trap '[[ -z "$sound_pid" ]] || kill "$sound_pid" 2>/dev/null; rm -rf "$browsers" "$results" "$sound"' EXIT
# measure NAME SCENE COMMAND...: one run. The smoke run checks that every scene can be measured, not
# how often a start fails, so there a failed start is tried once more.
measure() {
    local line; line="$(measure_once "$@")"
    if [[ "$line" == *failed && -n "${KZW_BENCH_SMOKE:-}" ]]; then
        echo "retrying $1 $2 once" >&2
        line="$(measure_once "$@")"
    fi
    echo "$line"
}

for ((i = 0; i < runs; i++)); do
    command -v kwordquiz >/dev/null && measure KWordQuiz start kwordquiz >>"$results"
    command -v parley >/dev/null && measure Parley start parley >>"$results"
    measure plain-window start "$build/bench/kzw_bench_plain_window" >>"$results"
    measure bare-web-view start "$build/bench/kzw_bench_bare_webview" >>"$results"
    measure bare-web-view-software start env QT_QUICK_BACKEND=software QT_XCB_GL_INTEGRATION=none \
        "$build/bench/kzw_bench_bare_webview" >>"$results"
    measure 悦词坊 start "$build/bin/kzw" >>"$results"
    measure 悦词坊 word-page "$build/bin/kzw" >>"$results"
    measure 悦词坊 two-browsers "$browsers/kzw" >>"$results"
done

echo "start-up under Xvfb on $(nproc) cores, $runs runs each (medians; ratio beside its goal)"
awk "$(cat "$root/bench/median.awk")"'
    function ratio(label, ours, floor, goal) {
        if (floor > 0 && ours > 0)
            printf "  %-58s ratio %.2f (goal at most %.2f)%s\n", label, ours / floor, goal, ours / floor <= goal ? "" : "  MISSED"
    }
    $3 == "failed" { failed = 1; next }
    {
        key = $1 " (" $2 ")"; t[key] = t[key] " " $3; m[key] = m[key] " " int($4 / 1024); c[key] = c[key] " " $5
    }
    END {
        for (k in t)
            printf "  %-28s window (ms):%s   complete (ms):%s   PSS (MiB):%s\n", k, t[k], c[k], m[k]
        fastest = ""
        for (k in t) {
            if (k !~ /\(start\)$/ || k ~ /^(悦词坊|bare-web-view|bare-web-view-software|plain-window) /) continue
            if (fastest == "" || median(t[k]) < median(t[fastest])) fastest = k
        }
        home = "悦词坊 (start)"; word = "悦词坊 (word-page)"
        plain = "plain-window (start)"; bare = "bare-web-view-software (start)"
        if (fastest != "")
            ratio("first window: 悦词坊 / fastest peer, " fastest, median(t[home]), median(t[fastest]), 0.80)
        if (plain in t)
            ratio("first window: 悦词坊 / plain Qt window", median(t[home]), median(t[plain]), 1.20)
        if (bare in t) {
            ratio("visually complete: 悦词坊 / bare web view, software", median(c[home]), median(c[bare]), 1.05)
            ratio("PSS, home page: 悦词坊 / bare web view, software", median(m[home]), median(m[bare]), 1.05)
            ratio("PSS, a word page: 悦词坊 / bare web view, software", median(m[word]), median(m[bare]), 1.10)
        }
        exit failed
    }' "$results"
