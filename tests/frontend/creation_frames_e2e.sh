#!/usr/bin/env bash
# The creation screens' frames and markers in the real program, on a display
# of its own, driven by injected clicks and keys: the face preview's border,
# the class list's frame and selection, a listed class's plate and what its
# buttons say, the marks of chosen advantages, the kit page's preview border
# and a candidate's description, and the box that asks before Back throws a
# changed class away (No stays, Yes leaves). Pictures go to OUT_DIR; the
# program's output to OUT_DIR/run/.
# Usage: creation_frames_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

mkdir -p "$XDG_DATA_HOME/Velmorane/Velmorane" "$out/run"
printf '[screen]\nframe_rate_cap = 30\n' >"$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini"
e2e_start "$out"
e2e_run "$out/run" --data "$demo" --no-intro --size 640x480
e2e_wait_drawn
still
click 310 272              # Single Player
click 320 217              # New Game
typed "Wren"
press Return
click 200 240              # Male
click 200 145              # the first race
xdotool mousemove --window "$wid" 5 470
still
shot "$out/face.png"
click 560 447              # Next
click 320 195              # Existing Class
xdotool mousemove --window "$wid" 5 470
still
shot "$out/list.png"
click 560 447              # Choose: the first class
xdotool mousemove --window "$wid" 5 470
still
shot "$out/fixed.png"
click 235 75               # a "+" of the listed class
xdotool mousemove --window "$wid" 5 470
still 640x400+0+40
shot "$out/fixed-refused.png"
click 80 447               # Back: the list
click 80 447               # Back: the class choice
click 320 275              # New Class
typed "Ranger"
press Return
click 240 447              # Page: advantages and spells
click 100 65               # the first special
click 100 87               # the second
xdotool mousemove --window "$wid" 5 470
still
shot "$out/marks.png"
click 240 447              # Page: the kit
before="$(look)"
xdotool mousemove --window "$wid" 100 64
settle "$before"
shot "$out/kit.png"
# The item turns in the preview on: only the rest of the page stands still.
click 80 447               # Back: asked
xdotool mousemove --window "$wid" 5 470
still 420x420+0+0
shot "$out/sure.png"
click 370 230              # No: the sheet again
xdotool mousemove --window "$wid" 5 470
still 420x420+0+0
shot "$out/stayed.png"
click 80 447               # Back: asked again
click 240 230              # Yes: the class choice
click 320 195              # Existing Class: the list as before
xdotool mousemove --window "$wid" 5 470
still
shot "$out/list-again.png"
e2e_finish "$out/run"
exit 0
