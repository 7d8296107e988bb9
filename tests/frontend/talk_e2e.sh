#!/usr/bin/env bash
# A conversation in the real program, on a display of its own, its voice to
# SDL's disk audio driver: the demo's keeper stands ahead of the start of
# his lodge. Use opens the talk (two pictures some frames apart, the head
# moving between them); a click on the first reply and the keys 1 and 2
# lead to the torch he gives; Exit ends the talk and the inventory shows
# what is carried; a second Use finds him talking of the torch.
# Usage: talk_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
HOLE=300x300+10+70      # the head's hole in the dialogue's frame
TOP=640x40+0+0          # the spoken line
BOX=300x170+330+200     # the replies' box, or the view behind it
ROW=84x52+326+118       # the inventory's first carried row, or the view
# An injected key or click (xdotool's words), then the wait for a part.
act() {
    local geometry="$1" before
    shift
    before="$(look "$geometry")"
    xdotool windowfocus --sync "$wid"
    xdotool "$@"
    settle "$before" "$geometry"
}

# The lodge has music; an installation of the same files without it keeps
# the recording to the voice.
mkdir "$out/quiet"
for entry in "$demo"/*; do
    [ "$(basename "$entry")" = MUSIC ] || ln -s "$entry" "$out/quiet/"
done
SDL_AUDIO_DRIVER=disk SDL_AUDIO_DISK_OUTPUT_FILE="$out/voice.raw" SDL_AUDIO_DISK_TIMESCALE=1 \
    e2e_run "$out" --data "$out/quiet" --level l1lodge.kv6 --size 640x480
e2e_wait_level
still
shot "$out/play.png"
# What the level sounded like before anyone spoke.
stat -c %s "$out/voice.raw" >"$out/before_talk.txt" 2>/dev/null
act "$BOX" key e
shot "$out/head1.png"
# Some frames later the head has moved: pictures are taken until one shows
# it otherwise than the first (its frames come back, so a change seen once
# may be gone by the next picture).
first="$(convert "$out/head1.png" -crop "$HOLE" rgb:- | md5sum)"
for _ in $(seq 50); do
    shot "$out/head2.png"
    [ "$(convert "$out/head2.png" -crop "$HOLE" rgb:- | md5sum)" != "$first" ] && break
    sleep 0.1
done
act "$TOP" mousemove --window "$wid" 480 104 click 1   # "Who are you?"
shot "$out/reply.png"
act "$TOP" key 1        # "Then let me through."
act "$TOP" key 2        # "Lend me a torch": he gives it
act "$TOP" key 1        # "Thank you.": the talk is over
shot "$out/over.png"
act "$BOX" mousemove --window "$wid" 607 449 click 1   # Exit
act "$ROW" key i
shot "$out/carried.png"
act "$ROW" key Escape
act "$BOX" key e
shot "$out/again.png"
e2e_finish "$out"
exit 0
