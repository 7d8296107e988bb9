#!/usr/bin/env bash
# Plays the real program on a display of its own: enters the demo's
# storeroom, uses the strongbox ahead of the start, which opens the
# inventory on it, drags the box's first item into the player's list,
# closes the screen, and opens the inventory again with its key. Pictures of
# the window: box.png (the strongbox open), carried.png (opened again).
# Usage: inventory_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1store.kv6 --size 640x480
e2e_wait_level
# The player lands on the floor first.
still
press e
shot "$out/box.png"
# A drag: press on the right list's first row, move past the drag
# distance, release over the left list.
xdotool mousemove --window "$wid" 512 144
sleep 0.3
xdotool mousedown 1
sleep 0.3
for x in 500 470 430 400 368; do
    xdotool mousemove --window "$wid" "$x" 150
    sleep 0.1
done
sleep 0.3
before="$(look)"
xdotool mouseup 1
settle "$before"
shot "$out/dropped.png"
press Escape
shot "$out/closed.png"
press i
shot "$out/carried.png"
echo "--- stdout"
cat "$out/stdout.txt"
e2e_finish "$out"
exit 0
