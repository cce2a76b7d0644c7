#!/usr/bin/env bash
# The Debian package: built from this build tree, it holds the program, its data, the desktop entry,
# the icon, the metainfo, the manual page and the copyright file, passes lintian, and the program
# started from its files on a read-only root gives the learner a vocabulary of their own.
set -uo pipefail

build="$1"
source="$2"
for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -f "$build/bin/wd.cfg" ]] || { echo "SKIP: no vocabulary data in $build/bin"; exit 77; }

work="$(mktemp -d)"
root="$work/root"
mounted=0
program=0
cleanup() {
    ((program)) && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    ((mounted)) && umount "$root"
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0
check() { if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
package="$(ls "$work"/out/kzw_*_amd64.deb 2>/dev/null | head -n 1)"
check "the package is named kzw_<version>_amd64.deb" '[[ -f "$package" ]]'
[[ -f "$package" ]] || exit 1
contents="$(dpkg-deb -c "$package" | awk '{print $6}')"
for file in ./usr/lib/kzw/kzw ./usr/lib/kzw/modules/libkzw_speech.so \
    ./usr/lib/kzw/modules/libkzw_charts.so ./usr/lib/kzw/modules/libkzw_fetch.so ./usr/lib/kzw/modules/libkzw_secrets.so ./usr/lib/kzw/wd.cfg ./usr/lib/kzw/xs.cfg ./usr/lib/kzw/res/home.html \
    ./usr/bin/kzw ./usr/share/applications/kzw.desktop ./usr/share/icons/hicolor/scalable/apps/kzw.svg \
    ./usr/share/metainfo/org.yuecifang.kzw.metainfo.xml ./usr/share/man/man1/kzw.1.gz \
    ./usr/share/doc/kzw/copyright ./usr/lib/kzw/packaged ./usr/lib/kzw/dict.cfg \
    ./usr/lib/kzw/books/{zk,gk,cet4,ky,ielts,toefl,gre,oxford}.cfg; do
    check "the package holds $file" 'grep -qxF "$file" <<<"$contents"'
done
# Every book and the dictionary, and still a package of modest size.
check "the package is under 40 MB" '(( $(stat -c %s "$package") < 40 * 1024 * 1024 ))'
check "installed, under 200 MB" '(( $(dpkg-deb -f "$package" Installed-Size) < 200 * 1024 ))'
depends="$(dpkg-deb -f "$package" Depends)"
check "its dependencies come from what the program links" '[[ "$depends" == *libqt6webenginecore6* && "$depends" == *libsqlcipher* ]]'
check "and from what its modules link" '[[ "$depends" == *libqt6charts6* && "$depends" == *libflite1* && "$depends" == *libcurl4* && "$depends" == *libsecret-1-0* ]]'
check "it depends on Qt's own Chinese texts" '[[ "$depends" == *qt6-translations-l10n* ]]'
check "it recommends Qt's Wayland platform" '[[ "$(dpkg-deb -f "$package" Recommends)" == *qt6-wayland* ]]'
if command -v lintian >/dev/null; then
    check "lintian finds no error" 'lintian --fail-on error --suppress-tags-from-file "$source/data/package/lintian-kept" "$package" 2>/dev/null'
fi

dpkg-deb -x "$package" "$root"
check "every module finds the libraries it links" '! ldd "$root"/usr/lib/kzw/modules/lib*.so | grep -q "not found"'
check "the desktop entry is valid" 'desktop-file-validate "$root/usr/share/applications/kzw.desktop"'
if command -v appstreamcli >/dev/null; then
    check "the metainfo is valid" 'appstreamcli validate --no-net "$root/usr/share/metainfo/org.yuecifang.kzw.metainfo.xml" >/dev/null'
fi
# A system folder the learner cannot write: a read-only bind mount as root, no write permission otherwise.
if [[ "$(id -u)" -eq 0 ]] && mount --bind "$root" "$root" 2>/dev/null; then
    mounted=1
    mount -o remount,bind,ro "$root"
else
    chmod -R a-w "$root"
fi
shipped_sum="$(sha256sum <"$root/usr/lib/kzw/wd.cfg")"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config" \
    XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    QTWEBENGINE_DISABLE_SANDBOX=1
"$root/usr/bin/kzw" >"$work/kzw.log" 2>&1 &
program=$!
copy="$XDG_DATA_HOME/kzw/wd.cfg"
for _ in $(seq 1 300); do
    [[ -f "$copy" ]] && break
    sleep 0.1
done
check "the first start makes the learner's own vocabulary" '[[ -f "$copy" && ! -e "$copy.copying" ]]'
check "the copy is the shipped vocabulary" '[[ "$(sha256sum <"$copy")" == "$shipped_sum" ]]'
check "the program keeps running" 'kill -0 "$program" 2>/dev/null'
check "no other book is copied before the learner opens it" '[[ ! -e "$XDG_DATA_HOME/kzw/books" && ! -e "$XDG_DATA_HOME/kzw/dict.cfg" ]]'
check "a second start hands over to the first" 'timeout 20 "$root/usr/bin/kzw" >/dev/null 2>&1'
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
program=0

# A level set through the list's pop-up menu, with the mouse and keys on a virtual display, lands in
# the learner's copy.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v sqlite3 >/dev/null; then
    levelOne() { sqlite3 "$1" "select count(*) from word where color=255;"; }
    before="$(levelOne "$copy")"
    QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$source/app/tests/set_level_by_menu.sh" "$root/usr/bin/kzw" >>"$work/kzw.log" 2>&1
    check "a level set through the menu lands in the learner's copy" '[[ "$(levelOne "$copy")" -eq $((before + 1)) ]]'
else
    echo "SKIP (part): xvfb-run, xdotool or sqlite3 missing: the level write through the menu is not tried"
fi

echo "package: $passed passed, $failed failed"
((failed == 0)) || { echo "--- program output"; cat "$work/kzw.log"; }
((failed == 0))
