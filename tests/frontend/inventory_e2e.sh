#!/usr/bin/env bash
# Plays the real program on a display of its own: enters the demo's
# storeroom, uses the strongbox ahead of the start, which opens the
# inventory on it, drags the box's first item into the player's list,
# closes the screen, and opens the inventory again with its key. Pictures of
# the window: box.png (the strongbox open), carried.png (opened again).
# Usage: inventory_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid

shot() {
    timeout -s KILL 20 xwd -silent -id "$wid" >"$1.xwd" && timeout -s KILL 20 convert "xwd:$1.xwd" "$1"
}
"$program" --data "$demo" --level l1store.kv6 --size 640x480 >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
(
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep 90 &
    nap=$!
    wait "$nap"
    kill -KILL "$pid" 2>/dev/null
) &
watchdog=$!
wid="$(timeout -s KILL 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmorane' | head -n 1)"
if [ -z "$wid" ]; then
    echo "no window"
    kill -KILL "$pid" 2>/dev/null
    kill "$watchdog" "$xvfb" 2>/dev/null
    exit 1
fi
for _ in $(seq 300); do
    case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) break ;; esac
    sleep 0.1
done
# The player lands on the floor first.
sleep 1.5
xdotool windowfocus --sync "$wid"
xdotool key e
sleep 1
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
xdotool mouseup 1
sleep 0.5
shot "$out/dropped.png"
xdotool key Escape
sleep 0.5
shot "$out/closed.png"
xdotool key i
sleep 1
shot "$out/carried.png"
kill -KILL "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stdout"
cat "$out/stdout.txt"
echo "--- stderr"
cat "$out/stderr.txt"
exit 0
