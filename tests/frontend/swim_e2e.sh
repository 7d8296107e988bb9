#!/usr/bin/env bash
# Dives in the demo's flooded cellar on a display of its own: enters the
# level, holds the move-down key until the eye is under water, and takes a
# picture of the window while diving.
# Usage: swim_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1b.kv6 --size 640x480
e2e_wait_level
# The player lands in the water first.
still
shot "$out/surface.png"
xdotool windowfocus --sync "$wid"
xdotool keydown Next
# Under water the breath bar stands at the right, its foot at y 219.
wait_colour 612 218 00FF00
shot "$out/diving.png"
xdotool keyup Next
e2e_finish "$out"
exit 0
