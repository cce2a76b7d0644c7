#!/usr/bin/env bash
# Runs one benchmark with one repetition of each measure on a copy of a data folder, so the test
# command proves that every benchmark still runs to its end and prints its figures. Speed is not
# judged here. Usage: bench/smoke.sh <data folder> <figure pattern> <benchmark> [arguments...];
# "@DATA@" in the arguments stands for the copy.
set -euo pipefail

data="$1" pattern="$2"
shift 2
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
cp -r "$data/wd.cfg" "$data/xs.cfg" "$data/res" "$copy/"
if [[ -d "$data/books" ]]; then cp -r "$data/books" "$copy/"; fi
if [[ -f "$data/dict.cfg" ]]; then cp "$data/dict.cfg" "$copy/"; fi
command=()
for argument in "$@"; do command+=("${argument//@DATA@/$copy}"); done

status=0
KZW_BENCH_RUNS=1 KZW_BENCH_SMOKE=1 "${command[@]}" >"$copy/output" 2>"$copy/errors" || status=$?
cat "$copy/output"
if ((status != 0)); then
    grep -v '^ *\*' "$copy/errors" | tail -20 >&2
    echo "smoke: $(basename "${command[0]}") ended with status $status" >&2
    exit 1
fi
if ! grep -Eq "$pattern" "$copy/output"; then
    echo "smoke: $(basename "${command[0]}") printed no line matching '$pattern'" >&2
    exit 1
fi
echo "smoke: $(basename "${command[0]}") ran to its end"
