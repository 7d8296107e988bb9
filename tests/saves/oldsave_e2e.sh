#!/usr/bin/env bash
# The original game's saves in the real program, on a display of its own:
# an installation whose SAVE4 holds an old save (written by the independent
# writer) loaded with --load 4, a picture taken, the game saved again into
# our slot 2 from the options page; an old save folder at another place
# loaded by its path, and from there slot 4 loaded from the load screen's
# page of old saves; then damaged old saves, each refused.
# Usage: oldsave_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
here="$(dirname "${BASH_SOURCE[0]}")"
saves="$out/saves"
inst="$out/inst"

# The demo installation with a SAVE4 of its own, without touching the demo.
mkdir -p "$inst"
for f in "$demo"/*; do ln -s "$(cd "$(dirname "$f")" && pwd)/$(basename "$f")" "$inst/$(basename "$f")"; done
write() {
    printf '%s' "$1" >"$out/save.json"
    python3 "$here/oldsave_writer.py" "$out/save.json" "$2" || exit 1
}
# The player carries a sword; the chest (the level's object 5) holds a
# helmet; the player stands in the hall.
write '{"character": {"name": "Wren", "health": 30, "health_max": 40, "points": 6,
         "position": [512, -160, 384], "angles": [0, 0, 0]},
        "items": [{"id": 80001, "holder": 50000, "base": 2, "condition": 30, "condition_max": 40, "worn": 1},
                  {"id": 80002, "holder": 5, "base": 24, "condition": 7, "condition_max": 9}],
        "objects": [{"kind": 6, "id": 5, "position": [1408, 0, 512]}],
        "automap": [0, 1, 2]}' "$inst/SAVE4"
# The same player at the hall's far end, turned round.
write '{"character": {"name": "Wren", "position": [900, -160, 650], "angles": [0, 1024, 0]}}' "$out/elsewhere"

. "$here/../support/e2e.sh"
# The view left of the wielded sword, which sways on.
VIEW=400x330+0+0
e2e_start "$out"
# Starts the program with its arguments and waits until it plays a level
# and the player stands (its view still).
start() {
    e2e_run "$out" --data "$inst" --saves "$saves" --size 640x480 --no-intro "$@"
    e2e_wait_level
    echo "title: $(xdotool getwindowname "$wid")"
    still "$VIEW"
}

start --level l1.kv6
shot "$out/level.png"
e2e_stop_program
start --load 4
shot "$out/slot.png"
press Escape
click 410 408          # Save
save_in_slot 314 218 "From old"   # slot 2
e2e_stop_program
start --load "$out/elsewhere"
shot "$out/elsewhere.png"
# The load screen's second page lists the installation's old saves: slot 4.
press Escape
click 344 408          # Load
press Next
for _ in 1 2 3 4; do press Right; done
shot "$out/oldpage.png"
press Return
still "$VIEW"
shot "$out/screen_loaded.png"
e2e_stop_program

for damage in short_vars no_character record_too_long no_vars; do
    write "{\"damage\": \"$damage\"}" "$out/$damage"
    [ "$damage" = no_vars ] && rm "$out/$damage/SAVEVARS.DAT"
    timeout -s KILL 30 "$program" --data "$inst" --saves "$saves" --size 640x480 --no-intro --load "$out/$damage" \
        >/dev/null 2>"$out/$damage.txt"
    echo "$damage exit: $?"
done
e2e_finish "$out"
for damage in short_vars no_character record_too_long no_vars; do
    echo "--- $damage"
    cat "$out/$damage.txt"
done
