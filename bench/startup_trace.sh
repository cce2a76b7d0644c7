#!/usr/bin/env bash
# Where 悦词坊's start-up spends its time: the program is started `runs` times under Xvfb (7 unless
# given) with $KZW_STARTUP_TRACE set, each with an empty data folder, and the median time of each
# step it marks is printed, counted from the moment the process was started, with the time since the
# step before. Usage: bench/startup_trace.sh [runs]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
runs="${1:-7}"
[[ "$(id -u)" -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
if [[ -z "${KZW_BENCH_IN_XVFB:-}" ]]; then
    exec env KZW_BENCH_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

marks="$(mktemp)"
trap 'rm -f "$marks"' EXIT
for ((i = 0; i < runs; i++)); do
    home="$(mktemp -d)"
    mkdir -p "$home/run" && chmod 700 "$home/run"
    start=$(( $(date +%s%N) / 1000000 ))
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" KZW_STARTUP_TRACE=1 \
        "$build/bin/kzw" 2>"$home/trace" >/dev/null &
    pid=$!
    deadline=$((SECONDS + 30))
    until grep -q "home page loaded" "$home/trace" 2>/dev/null || ((SECONDS > deadline)); do sleep 0.05; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # One line a step: "<run> <ms since the start> <step>".
    awk -v run="$i" -v start="$start" '$1 == "kzw-startup" { t = $2; $1 = ""; $2 = ""; sub(/^ +/, ""); print run, t - start, $0 }' \
        "$home/trace" >>"$marks"
    rm -rf "$home"
done

echo "悦词坊's start-up under Xvfb on $(nproc) cores, $runs runs (medians, ms from the process start)"
awk "$(cat "$root/bench/median.awk")"'
    {
        run = $1; ms = $2; $1 = ""; $2 = ""; sub(/^ +/, "")
        if (!($0 in times)) order[++steps] = $0
        times[$0] = times[$0] " " ms
    }
    END {
        before = 0
        for (i = 1; i <= steps; i++) {
            m = median(times[order[i]])
            printf "  %-48s %7.0f ms  (+%.0f)\n", order[i], m, m - before
            before = m
        }
    }' "$marks"
