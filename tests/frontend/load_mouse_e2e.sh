#!/usr/bin/env bash
# The captured mouse across a load from play, in the real program: click into
# the view (the mouse is captured and looks around), save into slot 3 through
# the options page (its thumbnail is the frame as shown, HUD and all), load
# slot 3 from the options page's load screen, then move the mouse without
# clicking: the loaded level's view turns.
# Usage: load_mouse_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --saves "$out/saves" --size 640x480 --level l1.kv6
e2e_wait_level
still
xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 320 200 click 1
sleep 0.3
shot "$out/start.png"
before="$(look)"
xdotool mousemove_relative -- 150 0
settle "$before"
shot "$out/captured.png"
still 640x380+0+0
shot "$out/beforesave.png"
convert "$out/beforesave.png" -depth 8 "rgb:$out/beforesave.rgb"
press Escape
click 410 408          # Save
save_in_slot 426 218 "Look"   # slot 3
press Escape
click 344 408          # Load
press Right
press Right
press Right
xdotool key Return
for _ in $(seq 100); do
    [ "$(grep -c '^\[info\] loading ' "$out/stderr.txt")" -ge 1 ] && break
    sleep 0.2
done
still
shot "$out/loaded.png"
before="$(look)"
xdotool mousemove_relative -- 150 0
settle "$before"
shot "$out/turned.png"
e2e_finish "$out"
