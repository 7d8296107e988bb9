#!/usr/bin/env bash
# The creation screens' help and the load list in the real program, on a
# display of its own, driven by injected clicks and keys, with a saved game
# in slot 3 of the saves folder:
#   help:      the title's Single Player, New Game, a typed name; the
#              help box opens the help pages, Next turns a page, Escape
#              returns to the name screen; F1 opens them again and their Back
#              returns; Next goes on to the sex screen;
#   reference: the save started with --load, and its level started afresh;
#   load:      the title's Single Player, Load Game, slot 3 and Load.
# Pictures of the steps go to OUT_DIR; standard error to OUT_DIR/stderr.txt,
# with a line "--- <start>" before each start's.
# Usage: creation_help_load_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
saves="$out/saves"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
mkdir -p "$XDG_DATA_HOME/Velmorane/Velmorane"
printf '[screen]\nframe_rate_cap = 30\n' >"$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini"
e2e_start "$out"
# The mouse out of every box, so that no outline of what it is over stands
# in a picture to be compared.
rest() {
    xdotool mousemove --window "$wid" 320 390
    still
}

# A start on to its title picture.
to_title() {
    e2e_run "$out" --data "$demo" --saves "$saves" --no-intro --size 640x480
    e2e_wait_drawn
    still
}

echo "--- help" >>"$out/stderr.txt"
to_title
click 310 272          # Single Player
click 320 217          # New Game
xdotool windowfocus --sync "$wid"
xdotool type --delay 40 "Aldra"
rest
shot "$out/name.png"
click 626 12           # the help box
shot "$out/help-first.png"
click 527 452          # the help's next page
shot "$out/help-second.png"
press Escape           # back to the name screen
rest
shot "$out/help-closed.png"
press F1
shot "$out/help-again.png"
click 600 450          # the help's Back
rest
shot "$out/help-back.png"
press Return           # the name screen's Next
shot "$out/sex.png"
e2e_stop_program

# A start straight into play, its picture taken once it plays.
play_picture() {
    local name="$1"
    shift
    e2e_run "$out" --data "$demo" --saves "$saves" --size 640x480 "$@"
    e2e_wait_level
    still
    shot "$out/$name.png"
    e2e_stop_program
}

# The saved game in slot 3 (written by the test) started with --load, and
# the level it stands on started afresh: the places to compare with.
echo "--- reference" >>"$out/stderr.txt"
play_picture reference --load "$saves/SAVE3"
play_picture start --level l1.kv6

echo "--- load" >>"$out/stderr.txt"
to_title
click 310 272          # Single Player
click 320 267          # Load Game
shot "$out/load-list.png"
click 300 185          # slot 3
click 560 447          # Load
e2e_wait_level
still
echo "load: $(xdotool getwindowname "$wid")"
shot "$out/loaded.png"
e2e_finish "$out"
exit 0
