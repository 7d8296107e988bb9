#!/usr/bin/env bash
# The spell book in the real program, on a display of its own: with every
# spell known, F12 opens the book, F1 gives the chosen spell that hot key,
# Escape closes the book and F1 casts it. Pictures before and after.
# Usage: spellbook_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1.kv6 --spells all --size 640x480
e2e_wait_level
still
shot "$out/play.png"
press F12
shot "$out/book.png"
press F1
press Escape
shot "$out/closed.png"
# The cast spends spell points: the top of their gauge goes dark.
gauge_top="$(look 1x1+205+397)"
xdotool windowfocus --sync "$wid"
xdotool key F1
settle "$gauge_top" 1x1+205+397
shot "$out/cast.png"
e2e_finish "$out"
exit 0
