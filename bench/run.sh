#!/usr/bin/env bash
# Builds, makes the full-size vocabulary (all ECDICT entries) once, and runs the benchmarks.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
full="$build/bench-data/full"
# Made again when the build's own stores are newer: their layout or the settings key has changed.
if [[ ! -f "$full/wd.cfg" || "$build/bin/xs.cfg" -nt "$full/xs.cfg" ]]; then
    rm -rf "$full"
    csv="$("$root/scripts/fetch-ecdict.sh")"
    "$build/bin/kzw-databuilder" --csv "$csv" --out "$full" --all
fi
# The benchmarks in build/bench make the program's parts in their own process: its modules are here.
export KZW_MODULE_DIR="$build/bin/modules"
# Those that make widgets draw offscreen, alike with or without a display.
export QT_QPA_PLATFORM=offscreen
"$build/bench/kzw_bench_startup" "$build/bin" "$full"
"$build/bench/kzw_bench_wordlist" "$full"
"$build/bench/kzw_bench_schedule" "$build/bin" 5000
"$build/bench/kzw_bench_schedule" "$full" 100000
"$build/bench/kzw_bench_sync" 100000
"$build/bench/kzw_bench_optimizer" 20000
"$build/bench/kzw_bench_plan"
"$build/bench/kzw_bench_headword" "$build/bin"
# The book switch answers words and moves levels: it runs on a fresh copy of the books.
books="$build/bench-data/books"
rm -rf "$books" && mkdir -p "$books"
cp -r "$build/bin/wd.cfg" "$build/bin/xs.cfg" "$build/bin/res" "$build/bin/books" "$books/"
"$build/bench/kzw_bench_books" "$books"
"$build/bench/kzw_bench_backup" "$build/bin"
[[ "$(id -u)" -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" "$build/bench/kzw_bench_wordpage" "$build/bin"
QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" "$build/bench/kzw_bench_browsers" "$build/bin"
