#!/usr/bin/env bash
# Quitting in the real program once a level has been played, on a display of
# its own: the options page's Quit (confirmed with y), and the title's Exit
# (Escape) after End Game. For each, the seconds from the key to the window
# being hidden and to the process having ended.
# Usage: quit_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
e2e_watchdog=100

. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

# The window counts as hidden once the server no longer shows it (unmapped
# or destroyed); the process as ended once it is gone or a zombie.
shown() { xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable; }
running() { [ -e "/proc/$pid/stat" ] && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; }

# KEY pressed with the window focused; prints NAME_hidden_s and NAME_exit_s.
timed_quit() {
    local name="$1" key="$2" t0 hidden="" now
    xdotool windowfocus --sync "$wid"
    t0=$(date +%s.%N)
    xdotool key "$key"
    while running; do
        now=$(date +%s.%N)
        [ -z "$hidden" ] && ! shown && hidden=$now
        awk -v a="$t0" -v b="$now" 'BEGIN { exit !(b - a > 20) }' && break
        sleep 0.005
    done
    now=$(date +%s.%N)
    [ -z "$hidden" ] && hidden=$now
    awk -v a="$t0" -v h="$hidden" -v e="$now" -v n="$name" \
        'BEGIN { printf "%s_hidden_s=%.3f\n%s_exit_s=%.3f\n", n, h - a, n, e - a }'
    wait "$pid" 2>/dev/null
    echo "${name}_code=$?"
    kill "$watchdog" 2>/dev/null
}

e2e_start "$out"

mkdir -p "$out/options"
e2e_run "$out/options" --data "$demo" --level l1.kv6 --size 640x480
e2e_wait_level
still
press Escape
click 496 448          # Quit: the confirmation
timed_quit options y

mkdir -p "$out/title"
e2e_run "$out/title" --data "$demo" --level l1.kv6 --size 640x480
e2e_wait_level
still
press Escape
click 500 405          # End Game: the confirmation
press y
still
timed_quit title Escape

kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
echo "--- stderr"
cat "$out/options/stderr.txt" "$out/title/stderr.txt"
exit 0
