#!/usr/bin/env bash
# Builds every library and every test that does not load the web engine with AddressSanitizer
# (leaks reported, third-party ones suppressed in testsupport/lsan.supp) and
# UndefinedBehaviorSanitizer, in a tree of its own (build-asan/, or $KZW_SANITIZE_BUILD_DIR), and
# runs those tests there. Any report fails the test it came from.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_SANITIZE_BUILD_DIR:-$root/build-asan}"

cmake -S "$root" -B "$build" -DKZW_SANITIZE=ON -DKZW_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kzw_sanitized_tests -j"$(nproc)" -- --no-print-directory >/dev/null
ctest --test-dir "$build" -L qtest -LE web --output-on-failure -j"$(nproc)"
