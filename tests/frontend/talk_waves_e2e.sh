#!/usr/bin/env bash
# A conversation in the real program with a damaged WAVES.KVA: a copy of the
# demo whose spoken lines' archive is junk. Use opens the keeper's talk and
# two replies lead on to further lines; the talk goes on without voices and
# the archive's fault is told once.
# Usage: talk_waves_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
TOP=640x40+0+0  # the spoken line
mkdir "$out/damaged"
for entry in "$demo"/*; do
    [ "$(basename "$entry")" = WAVES.KVA ] || ln -s "$entry" "$out/damaged/"
done
head -c 300 /dev/urandom >"$out/damaged/WAVES.KVA"
e2e_run "$out" --data "$out/damaged" --level l1lodge.kv6 --size 640x480
e2e_wait_level
still
before="$(look "$TOP")"
xdotool windowfocus --sync "$wid"
xdotool key e
settle "$before" "$TOP"
shot "$out/talk.png"
before="$(look "$TOP")"
xdotool mousemove --window "$wid" 480 104 click 1   # the first reply
settle "$before" "$TOP"
before="$(look "$TOP")"
xdotool key 1
settle "$before" "$TOP"
shot "$out/later.png"
e2e_finish "$out"
