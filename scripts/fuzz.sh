#!/usr/bin/env bash
# The fuzz targets (fuzz/), built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of their own (build-fuzz/, or $KZW_FUZZ_BUILD_DIR).
#
#   scripts/fuzz.sh --test            builds them and runs each over its corpus and a fixed number
#                                     of generated inputs (what the test command runs)
#   scripts/fuzz.sh TARGET MINUTES    fuzzes one target (segment, propfind, …) for that long, its
#                                     corpus growing in build-fuzz/corpus/TARGET; a finding is left
#                                     as crash-*, timeout-* or oom-* in build-fuzz/fuzz/
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_FUZZ_BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -DKZW_FUZZ=ON -DKZW_BUILD_TESTS=OFF -DKZW_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target kzw_fuzz_all -j"$(nproc)" -- --no-print-directory >/dev/null

if [[ "${1:-}" == "--test" ]]; then
    ctest --test-dir "$build" -L fuzz --output-on-failure -j"$(nproc)"
    exit
fi

target="${1:?usage: scripts/fuzz.sh --test | TARGET MINUTES}"
minutes="${2:?usage: scripts/fuzz.sh TARGET MINUTES}"
corpus="$build/corpus/$target"
mkdir -p "$corpus"
cp -n "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/testsupport/lsan.supp:print_suppressions=0}"
export QT_QPA_PLATFORM=offscreen
cd "$build/fuzz"
exec "./fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/" "$corpus"
