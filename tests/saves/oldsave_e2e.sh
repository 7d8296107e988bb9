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

. "$here/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid
shot() {
    timeout -s KILL 20 xwd -silent -id "$wid" >"$1.xwd" && timeout -s KILL 20 convert "xwd:$1.xwd" "$1"
}
click() {
    xdotool mousemove --window "$wid" "$1" "$2" click 1
    sleep 0.6
}
press() {
    xdotool windowfocus --sync "$wid"
    xdotool key "$1"
    sleep 0.6
}
# Starts the program with its arguments and waits until it plays a level.
start() {
    "$program" --data "$inst" --saves "$saves" --size 640x480 --no-intro "$@" >>"$out/stdout.txt" 2>>"$out/stderr.txt" &
    pid=$!
    wid="$(timeout -s KILL 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmorane' | head -n 1)"
    if [ -z "$wid" ]; then
        echo "no window"
        kill -KILL "$pid" 2>/dev/null
        kill "$xvfb" 2>/dev/null
        exit 1
    fi
    for _ in $(seq 300); do
        case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) break ;; esac
        sleep 0.1
    done
    echo "title: $(xdotool getwindowname "$wid")"
    sleep 1
}
stop() {
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

start --level l1.kv6
shot "$out/level.png"
stop
start --load 4
shot "$out/slot.png"
press Escape
click 410 408          # Save
click 314 218          # slot 2
press Return           # name it
xdotool type --delay 50 "From old"
sleep 0.3
press Return           # save
for _ in $(seq 100); do
    [ -f "$saves/SAVE2/GAME.KVS" ] && break
    sleep 0.2
done
stop
start --load "$out/elsewhere"
shot "$out/elsewhere.png"
# The load screen's second page lists the installation's old saves: slot 4.
press Escape
click 344 408          # Load
press Next
for _ in 1 2 3 4; do press Right; done
shot "$out/oldpage.png"
press Return
sleep 2
shot "$out/screen_loaded.png"
stop

for damage in short_vars no_character record_too_long no_vars; do
    write "{\"damage\": \"$damage\"}" "$out/$damage"
    [ "$damage" = no_vars ] && rm "$out/$damage/SAVEVARS.DAT"
    timeout -s KILL 30 "$program" --data "$inst" --saves "$saves" --size 640x480 --no-intro --load "$out/$damage" \
        >/dev/null 2>"$out/$damage.txt"
    echo "$damage exit: $?"
done
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
for damage in short_vars no_character record_too_long no_vars; do
    echo "--- $damage"
    cat "$out/$damage.txt"
done
