#!/usr/bin/env bash
# Runs a fuzz target over its seed corpus, then over a fixed number of inputs generated from a
# fixed seed, so the test command's run is the same every time. New inputs go to a folder that is
# thrown away; a crash, a hang, too much memory or a sanitizer report fails the run and leaves the
# input that caused it beside the target (crash-*, timeout-*, oom-*).
# Usage: fuzz/run.sh <target> <seed corpus folder> <runs>
set -euo pipefail
target="$1" seeds="$2" runs="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/../testsupport/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen
cd "$(dirname "$target")"
"$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$(dirname "$target")/" "$scratch" "$seeds"
