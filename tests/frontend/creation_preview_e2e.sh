#!/usr/bin/env bash
# The kit page of the class editor in the real program, on a display of its
# own: the mouse on a candidate turns that item's model in the preview
# frame. Two starts:
#   good:   the demo: a picture of the page with the mouse away from the
#           lists, then two pictures some frames apart with the mouse on the
#           first candidate (a weapon);
#   broken: DEMO_COPY, whose first level cannot be loaded: the same road,
#           one picture with the mouse on the candidate.
# Each start's output goes to OUT_DIR/<start>/ (stdout.txt, stderr.txt).
# Usage: creation_preview_e2e.sh PROGRAM DEMO_DIR DEMO_COPY OUT_DIR
set -u
program="$1" demo="$2" copy="$3" out="$4"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"

# From the title to the kit page of a new class.
to_kit_page() {
    e2e_wait_drawn
    still
    click 310 272          # Single Player
    click 320 217          # New Game
    xdotool windowfocus --sync "$wid"
    xdotool type --delay 40 "Ilsa"
    press Return
    click 200 240          # Male
    click 200 145          # the first race
    click 560 447          # Next
    click 320 275          # New Class
    press Return           # the class name is left for later
    click 240 447          # Page: advantages and spells
    click 240 447          # Page: the kit
}

mkdir -p "$out/good" "$out/broken"
e2e_run "$out/good" --data "$demo" --no-intro --size 640x480
to_kit_page
shot "$out/good/away.png"
before="$(look)"
xdotool mousemove --window "$wid" 100 64
settle "$before"
shot "$out/good/pointed.png"
# The model turns: the frame differs from the picture just taken.
frame=176x176+442+62
settle "$(timeout -s KILL 20 convert "xwd:$out/good/pointed.png.xwd" -crop "$frame" rgb:- | md5sum)" "$frame"
shot "$out/good/later.png"
e2e_stop_program

e2e_run "$out/broken" --data "$copy" --no-intro --size 640x480
to_kit_page
before="$(look)"
xdotool mousemove --window "$wid" 100 64
settle "$before"
# Nothing turns in the frame: the picture stands still.
still
shot "$out/broken/pointed.png"
e2e_finish "$out/broken"
exit 0
