#!/usr/bin/env bash
# Plays the real program on a display of its own (no other window can cover
# it or take the keyboard): enters the demo's first
# level, holds the forward key to walk to the door ahead, presses the Use
# key (with a message showing), and takes a picture of the window before
# and after. Prints the
# window's name at the start and the end, then the program's output.
# Usage: walk_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1.kv6 --size 640x480
e2e_wait_level
# The player lands on the floor first.
still
echo "title before: $(xdotool getwindowname "$wid")"
shot "$out/before.png"
# Holding forward longer than the walk takes: the door stops the player.
xdotool windowfocus --sync "$wid"
xdotool keydown w
sleep 8
xdotool keyup w
# The spell book with no spell known says so at the top: the message still
# shows as the door is used, and the cellar is entered without it.
press F12
shot "$out/message.png"
xdotool windowfocus --sync "$wid"
xdotool key e
# Each level entry announces its music: wait for the second, then for the
# player to land in the cellar.
for _ in $(seq 200); do
    [ "$(grep -c '^music: ' "$out/stdout.txt")" -ge 2 ] && break
    sleep 0.1
done
settle "$(look)"
still
shot "$out/after.png"
echo "title after: $(xdotool getwindowname "$wid")"
echo "--- stdout"
cat "$out/stdout.txt"
e2e_finish "$out"
exit 0
