#!/usr/bin/env bash
# The in-game pages in the real program, on a display of its own: from play,
# the automap (its key), the options (Escape), the screen-size page with a
# smaller view, the controls page with a key rebound, and End Game back to
# the title. A picture of the window is taken at each step; settings.ini and
# the window's name are printed at the end.
# Usage: panels_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1.kv6 --size 640x480
e2e_wait_level
# The player lands on the floor first.
still
shot "$out/play.png"
press F11
shot "$out/automap.png"
press F11
press Escape
shot "$out/options.png"
click 250 407          # screen size
click 400 240          # view size 5
shot "$out/size.png"
press Escape           # back to the options: settings.ini written
click 340 450          # controls
click 200 20           # the inventory's box
press k
shot "$out/controls.png"
press Escape           # back to the options: settings.ini written
click 500 405          # End Game
shot "$out/confirm.png"
press y
shot "$out/title.png"
echo "window: $(xdotool getwindowname "$wid")"
e2e_stop_program
echo "--- settings"
cat "$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini" 2>/dev/null
e2e_finish "$out"
exit 0
