#!/usr/bin/env bash
# Saving and loading in the real program, on a display of its own: walk a
# little, open the options (Escape), Save, pick slot 3, type a name and save;
# quit; start again with --load on the slot's folder and take a picture; open
# the load screen and select slot 3; then --load a damaged copy of the save.
# Usage: saves_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
saves="$out/saves"

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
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
    "$program" --data "$demo" --saves "$saves" --size 640x480 "$@" >>"$out/stdout.txt" 2>>"$out/stderr.txt" &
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
    sleep 1
}
stop() {
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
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
sleep 1
shot "$out/before.png"
press Escape
click 410 408          # Save
click 426 218          # slot 3
press Return           # name it
xdotool type --delay 50 "Tower walk"
sleep 0.3
press Return           # save
# The save is flushed to the disk before it counts: give it time.
for _ in $(seq 100); do
    [ -f "$saves/SAVE3/GAME.KVS" ] && break
    sleep 0.2
done
sleep 1
shot "$out/saved.png"
stop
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
sleep 0.5
shot "$out/loadscreen.png"
stop

mkdir -p "$out/bad"
sed 's/^level_number = .*/level_number = 100/' "$saves/SAVE3/GAME.KVS" >"$out/bad/GAME.KVS"
timeout -s KILL 30 "$program" --data "$demo" --saves "$saves" --size 640x480 --load "$out/bad" \
    >/dev/null 2>"$out/bad_stderr.txt"
echo "bad exit: $?"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
echo "--- bad stderr"
cat "$out/bad_stderr.txt"
