#!/usr/bin/env bash
# Plays the real program on a display of its own: enters the demo's first
# level knowing every spell with the bouncing Venom Dart on F1, takes a
# picture of the window, presses F1 to ready the spell and F1 again to
# loose it along the view, and takes pictures while it flies.
# Usage: spells_e2e.sh PROGRAM DEMO_DIR OUT_DIR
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
VELMORANE_TEST_HOTKEYS=9 "$program" --data "$demo" --level l1.kv6 --spells all --size 640x480 \
    >"$out/stdout.txt" 2>"$out/stderr.txt" &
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
sleep 1
shot "$out/before.png"
xdotool windowfocus --sync "$wid"
xdotool key F1
sleep 0.3
xdotool key F1
# A few pictures while it flies: on a loaded machine one may come late.
for n in 1 2 3 4; do
    sleep 0.1
    shot "$out/flying$n.png"
done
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
