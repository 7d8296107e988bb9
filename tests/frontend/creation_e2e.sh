#!/usr/bin/env bash
# Character creation in the real program, on a display of its own, driven by
# injected clicks and keys. Three starts on one data folder:
#   existing: the title's Single Player, New Game, a typed name, Female,
#             the sixth race, the next hair, an existing class (the second
#             in the list) and Done, into play;
#   new:      the same road to a new class made in the editor: a typed class
#             name, the twelve class skills chosen, the first one raised,
#             saved, and Done;
#   again:    the class list of the next start, its first entry (the class
#             the player made) chosen and Done.
# Pictures of the screens on the way go to OUT_DIR; each start's standard
# error to OUT_DIR/<start>.err.
# Usage: creation_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

# A start in OUT_DIR/<start>, on to its title picture.
start() {
    mkdir -p "$out/$1"
    e2e_run "$out/$1" --data "$demo" --no-intro --size 640x480
    e2e_wait_drawn
    still
}

# Play has begun once the window takes the level's name; the view left of
# the class's weapon stands still before its picture.
wait_for_play() {
    e2e_wait_level
    echo "$1: $(xdotool getwindowname "$wid")"
    still 400x330+0+0
    shot "$out/$1-play.png"
    e2e_stop_program
    cp "$out/$1/stderr.txt" "$out/$1.err"
}

# From the title to the class choice.
to_class_choice() {
    shot "$out/$1-title.png"
    click 310 272          # Single Player
    shot "$out/$1-menu.png"
    click 320 217          # New Game
    typed "$2"
    shot "$out/$1-name.png"
    press Return
    click 430 240          # Female
    click 440 305          # the sixth race
    shot "$out/$1-face-before.png"
    click 180 135          # the next hair
    shot "$out/$1-face.png"
    click 560 447          # Next
}

# At 30 frames a second the three starts leave the machine's cores to the
# tests that run beside them.
mkdir -p "$XDG_DATA_HOME/Velmorane/Velmorane"
printf '[screen]\nframe_rate_cap = 30\n' >"$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini"
e2e_start "$out"

start existing
to_class_choice existing Aldra
click 320 195              # Existing Class
shot "$out/existing-list.png"
click 300 114              # the second row
click 560 447              # Choose
shot "$out/existing-sheet.png"
click 560 447              # Done
wait_for_play existing

start new
to_class_choice new Borin
click 320 275              # New Class
typed "Ranger"
press Return
for k in $(seq 0 11); do click 400 $((80 + 24 * k)); done
shot "$out/new-skills.png"
click 575 80               # the first class skill up
shot "$out/new-raised.png"
click 400 447              # Save
shot "$out/new-saved.png"
click 560 447              # Done
wait_for_play new

start again
to_class_choice again Cade
click 320 195              # Existing Class
shot "$out/again-list.png"
click 300 90               # the first row: the player's own class
click 560 447              # Choose
click 560 447              # Done
wait_for_play again

e2e_finish "$out/again"
exit 0
