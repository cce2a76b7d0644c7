#!/usr/bin/env bash
# Fetches the npm tarball a lock file records (package=, version=, integrity=) into the cache and
# checks it against the recorded integrity. Prints the tarball's path. `npm pack` only downloads:
# it runs none of the package's scripts. A tarball that does not match is removed and refused.
set -euo pipefail

lock="$1"
value() { sed -n "s/^$1=//p" "$lock"; }
package="$(value package)"
version="$(value version)"
integrity="$(value integrity)"

# npm names a scoped package's tarball without the "@" and with "-" for the "/".
flat="${package#@}"
flat="${flat//\//-}"
cache="${KZW_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kzw}/$flat-$version"
tarball="$cache/$flat-$version.tgz"
mkdir -p "$cache"

sri() { # Subresource-integrity form of a file's SHA-512, as the registry lists it.
    printf 'sha512-%s' "$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
}

if [[ ! -f "$tarball" || "$(sri "$tarball")" != "$integrity" ]]; then
    rm -f "$tarball"
    if ! command -v npm >/dev/null 2>&1; then
        echo "fetch-npm: npm is not installed; it is needed to fetch $package@$version" >&2
        exit 1
    fi
    (cd "$cache" && npm pack "$package@$version" --silent --ignore-scripts >/dev/null) || {
        echo "fetch-npm: npm could not fetch $package@$version" >&2
        exit 1
    }
fi
actual="$(sri "$tarball")"
if [[ "$actual" != "$integrity" ]]; then
    rm -f "$tarball"
    echo "fetch-npm: $package@$version does not match the recorded integrity" >&2
    echo "  expected $integrity" >&2
    echo "  got      $actual" >&2
    exit 1
fi
echo "$tarball"
