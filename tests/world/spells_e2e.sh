#!/usr/bin/env bash
# Plays the real program on a display of its own: enters the demo's first
# level knowing every spell, gives the bouncing Venom Dart (the ninth) the
# hot key F1 in the spell book, takes a picture of the window, presses F1
# to ready the spell and F1 again to loose it along the view, and takes
# pictures while it flies.
# Usage: spells_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
e2e_run "$out" --data "$demo" --level l1.kv6 --spells all --size 640x480
e2e_wait_level
still
# The book's list, scrolled down eight rows, shows the ninth spell first.
press F12
for _ in $(seq 8); do click 228 470; done
click 60 398
press F1
press Escape
still
shot "$out/before.png"
press F1
# The second press looses it: a few pictures while it flies, the first as
# soon as a frame shows it (on a loaded machine one may come late).
before="$(look)"
xdotool key F1
for _ in $(seq 100); do
    [ "$(look)" != "$before" ] && break
    sleep 0.05
done
for n in 1 2 3 4; do shot "$out/flying$n.png"; done
echo "--- stdout"
cat "$out/stdout.txt"
e2e_finish "$out"
exit 0
