#!/usr/bin/env bash
# Sets everything up (packages, build, vocabulary data) and runs the whole test suite: every reader
# of outside input under libFuzzer with the sanitizers (a fixed number of inputs each, in a tree of
# its own built with clang), every test that does not load the web engine under AddressSanitizer and
# UndefinedBehaviorSanitizer (another tree of its own), then every test of the build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/fuzz.sh" --test
"$root/scripts/sanitize.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
