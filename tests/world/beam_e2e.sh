#!/usr/bin/env bash
# The beam and the counter in the real program, each run on a display of
# its own. The beam hall: Use on the beam without armour shows message 5
# and the death video follows; in the whole armour (given) the beam lets
# the player be. The vault: each key shard placed in the counter lights one
# more of its slots. Pictures: the beam's message, the video, the armoured
# player after the beam, and the counter before and after each shard.
# Usage: beam_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
TOP=640x24+0+0  # the messages' line

# Waits (at most 20 s) for the death video, which takes the window's name
# back to the program's own.
wait_video() {
    for _ in $(seq 200); do
        [ "$(xdotool getwindowname "$wid")" = "Velmorane" ] && break
        sleep 0.1
    done
}

e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1beam.kv6 --size 640x480 --no-monsters
e2e_wait_level
still
echo "bare: title at the start: $(xdotool getwindowname "$wid")"
before="$(look "$TOP")"
xdotool windowfocus --sync "$wid"
xdotool key e
settle "$before" "$TOP"
shot "$out/message.png"
wait_video
echo "bare: title after the beam: $(xdotool getwindowname "$wid")"
e2e_stop_program

e2e_run "$out" --data "$demo" --level l1beam.kv6 --size 640x480 --no-monsters --give 24,25,26,27,28,29
e2e_wait_level
still
# The beam moves a little when used; the armoured player is still in the
# hall well after the two seconds that kill a bare one.
press e
still
for _ in $(seq 60); do
    [ "$(xdotool getwindowname "$wid")" = "Velmorane" ] && break
    sleep 0.1
done
shot "$out/armoured.png"
echo "armoured: title after the beam: $(xdotool getwindowname "$wid")"
e2e_stop_program

e2e_run "$out" --data "$demo" --level l1vault.kv6 --size 640x480 --no-monsters --give 36,36,36,36,36
e2e_wait_level
still
shot "$out/counter0.png"
for n in 1 2 3 4 5; do
    press e
    still
    shot "$out/counter$n.png"
done
e2e_finish "$out"
exit 0
