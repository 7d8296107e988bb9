#!/usr/bin/env bash
# Saving and loading in the real program, on a display of its own: walk a
# little, open the options (Escape), Save, pick slot 3, type a name and save;
# quit; start again with --load on the slot's folder and take a picture; open
# the load screen and select slot 3; then --load a damaged copy of the save.
# Usage: saves_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
saves="$out/saves"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
# Starts the program with its arguments and waits until it plays a level
# and the player stands.
start() {
    e2e_run "$out" --data "$demo" --saves "$saves" --size 640x480 "$@"
    e2e_wait_level
    still
}

start --level l1.kv6
shot "$out/start.png"
xdotool windowfocus --sync "$wid"
xdotool keydown w
sleep 0.7
xdotool keyup w
xdotool keydown Right
sleep 0.4
xdotool keyup Right
still
shot "$out/before.png"
press Escape
click 410 408          # Save
save_in_slot 426 218 "Tower walk"   # slot 3
shot "$out/saved.png"
e2e_stop_program
echo "--- slot"
ls "$saves/SAVE3"

start --load "$saves/SAVE3"
shot "$out/loaded.png"
press Escape
click 344 408          # Load
shot "$out/loadscreen0.png"
press Right
press Right
press Right
shot "$out/loadscreen.png"
e2e_stop_program

mkdir -p "$out/bad"
sed 's/^level_number = .*/level_number = 100/' "$saves/SAVE3/GAME.KVS" >"$out/bad/GAME.KVS"
timeout -s KILL 30 "$program" --data "$demo" --saves "$saves" --size 640x480 --load "$out/bad" \
    >/dev/null 2>"$out/bad_stderr.txt"
echo "bad exit: $?"
e2e_finish "$out"
echo "--- bad stderr"
cat "$out/bad_stderr.txt"
