#!/usr/bin/env bash
# Plays the real program on a display of its own, once with each frame-rate
# cap given (settings.ini's frame_rate_cap, the view at full size): enters
# the demo's first level, measures the processor time it uses while the
# player stands still for two seconds, holds the forward key for the same
# time in every run and takes a picture of the window before the walk and
# where it ends, facing the door ahead.
# Usage: walk_caps_e2e.sh PROGRAM DEMO_DIR OUT_DIR CAP...
# A cap written "N-" only stands (no walk, no picture).
# Prints per cap "cap N busy TICKS" and writes OUT_DIR/startN.png and
# OUT_DIR/capN.png.
set -u
program="$1" demo="$2" out="$3"
shift 3

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
if ! start_virtual_display "$out"; then
    echo "no display"
    exit 1
fi
xvfb=$xvfb_pid

# The processor time the program has used, in clock ticks.
busy() {
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

for arg in "$@"; do
    cap="${arg%-}"
    home="$out/home$cap"
    mkdir -p "$home/Velmorane/Velmorane"
    printf '[screen]\nlow_resolution = no\nframe_rate_cap = %s\n' "$cap" >"$home/Velmorane/Velmorane/settings.ini"
    XDG_DATA_HOME="$home" "$program" --data "$demo" --level l1.kv6 --size 640x480 \
        >"$out/stdout$cap.txt" 2>"$out/stderr$cap.txt" &
    pid=$!
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep 60 &
        nap=$!
        wait "$nap"
        kill -KILL "$pid" 2>/dev/null
    ) &
    watchdog=$!
    wid="$(timeout -s KILL 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmorane' | head -n 1)"
    if [ -z "$wid" ]; then
        echo "no window at cap $cap"
        kill -KILL "$pid" 2>/dev/null
        kill "$watchdog" 2>/dev/null
        continue
    fi
    entered=0
    for _ in $(seq 600); do
        case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) entered=1; break ;; esac
        sleep 0.1
    done
    [ "$entered" = 1 ] || echo "no level at cap $cap"
    sleep 1
    b0=$(busy "$pid")
    sleep 2
    b1=$(busy "$pid")
    echo "cap $cap busy $((b1 - b0))"
    if [ "$arg" = "$cap" ]; then
        timeout -s KILL 20 xwd -silent -id "$wid" >"$out/start$cap.xwd" &&
            timeout -s KILL 20 convert "xwd:$out/start$cap.xwd" "$out/start$cap.png"
        xdotool windowfocus --sync "$wid"
        # One xdotool for the hold, so no process start falls inside it.
        xdotool keydown w sleep 2 keyup w
        sleep 1
        timeout -s KILL 20 xwd -silent -id "$wid" >"$out/cap$cap.xwd" &&
            timeout -s KILL 20 convert "xwd:$out/cap$cap.xwd" "$out/cap$cap.png"
    fi
    kill -KILL "$pid" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    wait "$pid" 2>/dev/null
done
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit 0
