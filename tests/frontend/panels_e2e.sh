#!/usr/bin/env bash
# The in-game pages in the real program, on a display of its own: from play,
# the automap (its key), the options (Escape), the screen-size page with a
# smaller view, the controls page with a key rebound, and End Game back to
# the title. A picture of the window is taken at each step; settings.ini and
# the window's name are printed at the end.
# Usage: panels_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"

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
# Waits (at most 20 s) until the picture differs from what it was before the
# step, then a little longer for the frame after; a loaded machine draws
# slowly, so no fixed pause would do.
settle() {
    local before="$1"
    for _ in $(seq 100); do
        [ "$(look)" != "$before" ] && break
        sleep 0.2
    done
    sleep 0.5
}
click() {
    local before
    before="$(look)"
    xdotool mousemove --window "$wid" "$1" "$2" click 1
    settle "$before"
}
press() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool key "$1"
    settle "$before"
}

"$program" --data "$demo" --level l1.kv6 --size 640x480 >"$out/stdout.txt" 2>"$out/stderr.txt" &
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
for _ in $(seq 300); do
    case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) break ;; esac
    sleep 0.1
done
sleep 1
shot "$out/play.png"
press F11
shot "$out/automap.png"
press F11
press Escape
shot "$out/options.png"
click 250 407          # screen size
click 400 240          # view size 5
shot "$out/size.png"
press Escape           # back to the options: settings.ini written
click 340 450          # controls
click 200 20           # the inventory's box
press k
shot "$out/controls.png"
press Escape           # back to the options: settings.ini written
click 500 405          # End Game
shot "$out/confirm.png"
press y
shot "$out/title.png"
echo "window: $(xdotool getwindowname "$wid")"
kill -KILL "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- settings"
cat "$XDG_DATA_HOME/Velmorane/Velmorane/settings.ini" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
exit 0
