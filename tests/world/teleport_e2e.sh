#!/usr/bin/env bash
# Plays the real program on a display of its own: enters the demo's first
# level knowing only the mark-and-recall spell, gives it the hot key F2 in
# the spell book, and pictures the view before the cast, with the map the
# cast opens, and after Mark closes the map.
# Usage: teleport_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1.kv6 --spells 25 --size 640x480
e2e_wait_level
still
press F12
click 60 398            # the only spell in the book
press F2
press Escape
still
shot "$out/before.png"
before="$(look)"
press F2
settle "$before"
still
shot "$out/map.png"
before="$(look)"
click 230 197           # Mark
settle "$before"
still
shot "$out/after.png"
echo "--- stdout"
cat "$out/stdout.txt"
e2e_finish "$out"
exit 0
