#!/usr/bin/env bash
# Runs under a virtual display: starts the program, right-clicks the third row of the word list,
# picks the pop-up menu's first command ("设置为一级重点") with the keys, then ends the program.
program="$1"
"$program" &
pid=$!
window=""
for _ in $(seq 1 150); do
    window="$(xdotool search --onlyvisible --name "悦词坊" 2>/dev/null | head -n 1)"
    [[ -n "$window" ]] && break
    sleep 0.2
done
[[ -n "$window" ]] || { echo "set_level_by_menu: no window"; kill "$pid"; exit 1; }
sleep 3 # the definition page settles after the first frame
# The word column of the third row, 162 pixels below the window's top edge.
xdotool mousemove --window "$window" 90 162 click 3
sleep 1
xdotool key Down Return
sleep 1
kill "$pid"
wait "$pid"
