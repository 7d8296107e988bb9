#!/usr/bin/env bash
# The title screen left alone in the real program, on a display of its own:
# after start-up the program's own CPU time over a few seconds (user and
# system, from /proc), and a picture of the window, which must still show
# the title although nothing was drawn again meanwhile.
# Usage: title_idle_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
# Within the test's own bound of 90 s.
e2e_watchdog=60

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" -d "$demo" --size 640x480 --no-intro
# Start-up: the title picture, drawn and standing still.
e2e_wait_drawn
still
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N) c0=$(ticks)
sleep 4
t1=$(date +%s.%N) c1=$(ticks)
awk -v c0="$c0" -v c1="$c1" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "cpu_fraction=%.4f\n", (c1 - c0) / hz / (t1 - t0) }'
shot "$out/title.png"
echo "mean=$(timeout -s KILL 20 convert "$out/title.png" -format '%[fx:mean]' info:)"
e2e_finish "$out"
exit 0
