#!/usr/bin/env bash
# Builds the Debian package kzw_<version>_amd64.deb from the build tree (after scripts/setup.sh or
# scripts/test.sh) into build/, then checks it with lintian when lintian is installed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KZW_BUILD_DIR:-$root/build}"

[[ -x "$build/bin/kzw" && -f "$build/bin/wd.cfg" ]] || bash "$root/scripts/setup.sh"
cmake --build "$build" --target KZW -- --no-print-directory >/dev/null
log="$build/cpack.log"
(cd "$build" && cpack -G DEB -C "${KZW_BUILD_TYPE:-RelWithDebInfo}" >"$log" 2>&1) || { cat "$log"; exit 1; }
package="$(ls -t "$build"/kzw_*_amd64.deb | head -n 1)"
if command -v lintian >/dev/null 2>&1; then
    # Tags go to standard output; the note about running as root does not need repeating.
    lintian --fail-on error --suppress-tags-from-file "$root/data/package/lintian-kept" "$package" 2>/dev/null
fi
echo "$package"
