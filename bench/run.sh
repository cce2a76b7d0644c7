#!/usr/bin/env bash
# Builds, makes the full-size vocabulary (all ECDICT entries) once, and runs the benchmarks.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
full="$build/bench-data/full"
if [[ ! -f "$full/wd.cfg" ]]; then
    csv="$("$root/scripts/fetch-ecdict.sh")"
    "$build/bin/kzw-databuilder" --csv "$csv" --out "$full" --all
fi
# The benchmarks in build/bench make the program's parts in their own process: its modules are here.
export KZW_MODULE_DIR="$build/bin/modules"
"$build/bench/kzw_bench_startup" "$build/bin" "$full"
"$build/bench/kzw_bench_wordlist" "$full"
"$build/bench/kzw_bench_schedule" "$build/bin" 5000
"$build/bench/kzw_bench_schedule" "$full" 100000
"$build/bench/kzw_bench_sync" 100000
"$build/bench/kzw_bench_optimizer" 20000
"$build/bench/kzw_bench_plan"
# The book switch answers words and moves levels: it runs on a fresh copy of the books.
books="$build/bench-data/books"
rm -rf "$books" && mkdir -p "$books"
cp -r "$build/bin/wd.cfg" "$build/bin/xs.cfg" "$build/bin/res" "$build/bin/books" "$books/"
"$build/bench/kzw_bench_books" "$books"
"$build/bench/kzw_bench_backup" "$build/bin"
[[ "$(id -u)" -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" "$build/bench/kzw_bench_wordpage" "$build/bin"
QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" "$build/bench/kzw_bench_browsers" "$build/bin"
