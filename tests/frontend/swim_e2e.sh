#!/usr/bin/env bash
# Dives in the demo's flooded cellar on a display of its own: enters the
# level, holds the move-down key until the eye is under water, and takes a
# picture of the window while diving.
# Usage: swim_e2e.sh PROGRAM DEMO_DIR OUT_DIR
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
"$program" --data "$demo" --level l1b.kv6 --size 640x480 >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
(
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep 240 &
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
sleep 2
shot "$out/surface.png"
xdotool windowfocus --sync "$wid"
xdotool keydown Next
sleep 3
shot "$out/diving.png"
xdotool keyup Next
kill -KILL "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
exit 0
