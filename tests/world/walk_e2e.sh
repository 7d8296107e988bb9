#!/usr/bin/env bash
# Plays the real program on a display of its own (no other window can cover
# it or take the keyboard): enters the demo's first
# level, holds the forward key to walk to the door ahead, presses the Use
# key, and takes a picture of the window before and after. Prints the
# window's name at the start and the end, then the program's output.
# Usage: walk_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid

# A picture of the window, read without grabbing the server, so other
# programs on the display go on meanwhile.
shot() {
    timeout -s KILL 20 xwd -silent -id "$wid" >"$1.xwd" && timeout -s KILL 20 convert "xwd:$1.xwd" "$1"
}
"$program" --data "$demo" --level l1.kv6 --size 640x480 >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
# A watchdog ends the program should this script be stopped on the way.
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
# Play starts once the level is in: the window takes its name.
for _ in $(seq 300); do
    case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) break ;; esac
    sleep 0.1
done
sleep 1
echo "title before: $(xdotool getwindowname "$wid")"
shot "$out/before.png"
# Holding forward longer than the walk takes: the door stops the player.
xdotool windowfocus --sync "$wid"
xdotool keydown w
sleep 8
xdotool keyup w
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key e
# Each level entry announces its music: wait for the second.
for _ in $(seq 200); do
    [ "$(grep -c '^music: ' "$out/stdout.txt")" -ge 2 ] && break
    sleep 0.1
done
sleep 1.5
shot "$out/after.png"
echo "title after: $(xdotool getwindowname "$wid")"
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
