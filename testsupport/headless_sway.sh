# Sourced by the tests that run a program natively on Wayland: a headless sway in a folder of its
# own, with `output_config` as its configuration. sway will not run as root: as root, it and the
# programs run as an account of no rights, `probe` from a copy that account can reach wherever the
# build tree lies.
#
# Sets work, run, as_user, session (the environment of a program there), probe, compositor, socket
# and display. On exit the compositor and every pid in `stop_also` are killed and the folder goes.
start_headless_sway() {
    local output_config="$1"
    work="$(mktemp -d)"
    chmod 755 "$work"
    run="$work/run"
    mkdir -m 700 "$run" "$work/home"
    printf '%s\n' "$output_config" >"$work/config"
    as_user=()
    if [[ "$(id -u)" -eq 0 ]]; then
        chown -R 65534:65534 "$run" "$work/home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
        install -m 755 "$probe" "$work/probe"
        probe="$work/probe"
    fi
    session=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$run")
    "${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/config" >"$work/sway.log" 2>&1 &
    compositor=$!
    stop_also=()
    trap 'exec 3>&- 4>&- 2>/dev/null; kill "$compositor" "${stop_also[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
    for _ in $(seq 50); do
        socket="$(find "$run" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit 2>/dev/null)"
        display="$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f' -quit 2>/dev/null)"
        [[ -n "$socket" && -n "$display" ]] && return 0
        sleep 0.1
    done
    echo "FAIL: sway did not start"
    tail -5 "$work/sway.log"
    exit 1
}
