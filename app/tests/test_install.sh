#!/usr/bin/env bash
# `cmake --install` puts the program, its modules, its data and res/ together, a valid desktop entry that starts
# that program, and the icon, all under the chosen prefix.
set -uo pipefail

build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
passed=0
failed=0
check() { if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/kzw.desktop"
program="$(sed -n 's/^Exec=//p' "$entry")"
check "the entry is there" '[[ -f "$entry" ]]'
check "the entry names the installed program" '[[ "$program" == "$prefix/lib/kzw/kzw" && -x "$program" ]]'
check "the data lies next to the program" '[[ -f "$prefix/lib/kzw/res/home.html" ]]'
for module in kzw_speech kzw_charts kzw_fetch kzw_spelling kzw_secrets; do
    check "the module $module is installed with the program" '[[ -f "$prefix/lib/kzw/modules/lib$module.so" ]]'
done
check "the icon is in the icon theme" '[[ -f "$prefix/share/icons/hicolor/scalable/apps/kzw.svg" ]]'
check "the entry uses that icon" 'grep -qx "Icon=kzw" "$entry"'
check "the entry is valid" 'desktop-file-validate "$entry"'
check "bin/kzw starts the installed program" '[[ "$(readlink -f "$prefix/bin/kzw")" == "$prefix/lib/kzw/kzw" ]]'
check "the metainfo is installed" '[[ -f "$prefix/share/metainfo/org.yuecifang.kzw.metainfo.xml" ]]'

echo "install: $passed passed, $failed failed"
((failed == 0))
