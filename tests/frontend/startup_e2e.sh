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

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid

shot() {
    timeout -s KILL 20 xwd -silent -id "$wid" >"$1.xwd" && timeout -s KILL 20 convert "xwd:$1.xwd" "$1"
}
# The window's picture as a checksum, to wait for a step to show.
look() {
    timeout -s KILL 20 xwd -silent -id "$wid" | md5sum
}
# Waits (at most 20 s) until the picture differs from before the step, then
# a little longer for the last of it: a loaded machine draws slowly.
settle() {
    local before="$1"
    for _ in $(seq 100); do
        [ "$(look)" != "$before" ] && break
        sleep 0.2
    done
    sleep 1
}
type_text() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool type --delay 15 "$1"
    settle "$before"
}

mkdir -p "$out/not-a-game"
"$program" --size 640x480 --no-intro >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
(
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep 240 &
    nap=$!
    wait "$nap"
    kill -KILL "$pid" 2>/dev/null
) &
watchdog=$!
wid="$(timeout -s KILL 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmorane' | head -n 1)"
if [ -z "$wid" ]; then
    echo "no window"
    kill -KILL "$pid" 2>/dev/null
    kill "$watchdog" "$xvfb" 2>/dev/null
    exit 1
fi
# The first picture once the screen has drawn: a loaded machine may take
# longer than a second to show it.
for _ in $(seq 40); do
    sleep 0.5
    shot "$out/empty.png"
    case "$(convert "$out/empty.png" -format '%[pixel:p{2,2}]' info: 2>/dev/null)" in
    black | "srgb(0,0,0)" | "") ;;
    *) break ;;
    esac
done
type_text "$out/not-a-game"
shot "$out/not-game.png"
# Ctrl+Backspace clears the whole text.
before="$(look)"
xdotool key ctrl+BackSpace
settle "$before"
type_text "$demo"
shot "$out/demo-typed.png"
xdotool key Return
for _ in $(seq 100); do
    [ -f "$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini" ] && break
    sleep 0.1
done
sleep 1
shot "$out/after-play.png"
if kill -0 "$pid" 2>/dev/null; then echo "running after play"; fi
kill -KILL "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$pid" 2>/dev/null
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
