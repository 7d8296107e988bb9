#!/usr/bin/env bash
# Walks onto the lava of the demo's fire pit on a display of its own and
# stays there until the floor has burnt the character to death: the death
# video follows and waits for a key with its caption. Pictures: the start,
# the video waiting, and after the key.
# Usage: floor_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1pit.kv6 --size 640x480 --no-monsters
e2e_wait_level
# The player lands on the floor first.
still
echo "title at the start: $(xdotool getwindowname "$wid")"
shot "$out/start.png"
xdotool windowfocus --sync "$wid"
xdotool keydown w
# The video takes the window's name back to the program's own.
for _ in $(seq 600); do
    [ "$(xdotool getwindowname "$wid")" = "Velmorane" ] && break
    sleep 0.1
done
xdotool keyup w
echo "title in the video: $(xdotool getwindowname "$wid")"
# Its 30 frames run out and the last one waits for a key: the picture
# stands still.
still
shot "$out/video.png"
press space
still
shot "$out/after.png"
echo "title after the key: $(xdotool getwindowname "$wid")"
e2e_finish "$out"
exit 0
