#!/usr/bin/env bash
# The title screen left alone in the real program, on a display of its own:
# after start-up the program's own CPU time over a few seconds (user and
# system, from /proc), and a picture of the window, which must still show
# the title although nothing was drawn again meanwhile.
# Usage: title_idle_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid

"$program" -d "$demo" --size 640x480 --no-intro >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
(
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep 60 &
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
# Start-up: the title picture, the music.
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N) c0=$(ticks)
sleep 4
t1=$(date +%s.%N) c1=$(ticks)
awk -v c0="$c0" -v c1="$c1" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "cpu_fraction=%.4f\n", (c1 - c0) / hz / (t1 - t0) }'
timeout -s KILL 20 xwd -silent -id "$wid" >"$out/title.xwd" && timeout -s KILL 20 convert "xwd:$out/title.xwd" "$out/title.png"
echo "mean=$(timeout -s KILL 20 convert "$out/title.png" -format '%[fx:mean]' info:)"
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$watchdog" "$xvfb" 2>/dev/null
exit 0
