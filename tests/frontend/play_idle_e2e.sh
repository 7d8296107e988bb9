#!/usr/bin/env bash
# Play left alone in the real program at 1280x960, on a display of its own:
# the program's own CPU time (user and system, from /proc) over a few
# seconds each, standing still in a level where nothing animates in view,
# over the options page, the automap and the level-up page; a picture of
# each, which must still show it although it was not drawn again meanwhile.
# Usage: play_idle_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
e2e_watchdog=150

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
# NAME: the CPU fraction over three seconds, then a picture NAME.png.
measure() {
    local t0 c0 t1 c1
    t0=$(date +%s.%N) c0=$(ticks)
    sleep 3
    t1=$(date +%s.%N) c1=$(ticks)
    awk -v c0="$c0" -v c1="$c1" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v n="$1" \
        'BEGIN { printf "%s_cpu=%.4f\n", n, (c1 - c0) / hz / (t1 - t0) }'
    shot "$out/$1.png"
}
# A start on the storeroom, whose flats stand still; its first frames done.
start() {
    local name="$1"
    shift
    mkdir -p "$out/$name"
    e2e_run "$out/$name" --data "$demo" --level l1store.kv6 --size 1280x960 "$@"
    e2e_wait_level
    still
}

e2e_start "$out"
start play
measure play
press Escape
still
measure options
press Escape
press F11
still
measure automap
e2e_stop_program

start levelup --level-up 2
measure levelup
e2e_stop_program

kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out"/*/stderr.txt
exit 0
