#!/usr/bin/env bash
# The startup screen in the real program, on a display of its own, with no
# installation named: a picture of the empty screen, of the screen after a
# folder that is not an installation was typed, then the demo's folder typed
# and Return pressed (the game starts and remembers it); a second start then
# takes its own screenshot of the screen with the remembered folder.
# Usage: startup_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
unset KV_DATA_DIR

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
type_text() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool type --delay 15 "$1"
    settle "$before"
}

mkdir -p "$out/not-a-game"
e2e_start "$out"
e2e_run "$out" --size 640x480 --no-intro
e2e_wait_drawn
still
shot "$out/empty.png"
type_text "$out/not-a-game"
shot "$out/not-game.png"
# Ctrl+Backspace clears the whole text.
before="$(look)"
xdotool key ctrl+BackSpace
settle "$before"
type_text "$demo"
shot "$out/demo-typed.png"
# Return plays the folder: it is remembered, and the startup screen's
# background gives way to the game's first picture.
corner="$(look 1x1+2+2)"
xdotool key Return
for _ in $(seq 100); do
    [ -f "$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini" ] && break
    sleep 0.1
done
settle "$corner" 1x1+2+2
still
shot "$out/after-play.png"
if kill -0 "$pid" 2>/dev/null; then echo "running after play"; fi
e2e_stop_program
echo "--- settings"
cat "$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini" 2>/dev/null

# The second start finds the remembered folder; its own screenshot ends it.
timeout -s KILL 30 "$program" --size 640x480 --screenshot "$out/remembered.png" >>"$out/stdout.txt" 2>>"$out/stderr.txt"
echo "second run: $?"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
exit 0
