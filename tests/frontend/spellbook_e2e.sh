#!/usr/bin/env bash
# The spell book in the real program, on a display of its own: with every
# spell known, F12 opens the book, F1 gives the chosen spell that hot key,
# Escape closes the book and F1 casts it. Pictures before and after.
# Usage: spellbook_e2e.sh PROGRAM DEMO_DIR OUT_DIR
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
look() {
    timeout -s KILL 20 xwd -silent -id "$wid" | md5sum
}
press() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool key "$1"
    for _ in $(seq 100); do
        [ "$(look)" != "$before" ] && break
        sleep 0.2
    done
    sleep 0.5
}
"$program" --data "$demo" --level l1.kv6 --spells all --size 640x480 >"$out/stdout.txt" 2>"$out/stderr.txt" &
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
press F12
shot "$out/book.png"
press F1
press Escape
shot "$out/closed.png"
xdotool windowfocus --sync "$wid"
xdotool key F1
sleep 2
shot "$out/cast.png"
kill -KILL "$pid" 2>/dev/null
kill "$watchdog" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/stderr.txt"
exit 0
