# Sourced by the scripts that play the real program on a display of their
# own. e2e_start OUT starts the display; e2e_run OUT ARGS... starts the
# program (output in OUT/stdout.txt and OUT/stderr.txt) with a watchdog
# (it kills the program after e2e_watchdog seconds, 240 unless the script
# sets it shorter than its test's own bound) and waits for its window (wid); e2e_wait_drawn waits for its first picture,
# e2e_wait_level for a level's name in the window title; e2e_finish ends
# the program and the display and prints its standard error. Pictures:
# shot FILE; look [WxH+X+Y] (a checksum of the window or a part of it);
# settle BEFORE [WxH+X+Y] waits for the picture (or the part) to change
# from BEFORE; still [WxH+X+Y] waits until it stops changing; wait_colour
# X Y RRGGBB waits for a colour at a point; press KEY, typed TEXT and click
# X Y act and wait for the change.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"

e2e_start() {
    if ! start_virtual_display "$1"; then
        echo "no display"
        exit 1
    fi
    xvfb=$xvfb_pid
}

e2e_run() {
    local out="$1"
    shift
    "$program" "$@" >>"$out/stdout.txt" 2>>"$out/stderr.txt" &
    pid=$!
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep "${e2e_watchdog:-240}" &
        nap=$!
        wait "$nap"
        kill -KILL "$pid" 2>/dev/null
    ) &
    watchdog=$!
    wid="$(timeout -s KILL 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Velmorane' | head -n 1)"
    if [ -z "$wid" ]; then
        echo "no window"
        kill -KILL "$pid" 2>/dev/null
        kill "$watchdog" "$xvfb" 2>/dev/null
        exit 1
    fi
}

# A start's first picture: the window shows more than black (at most 20 s).
e2e_wait_drawn() {
    for _ in $(seq 100); do
        [ "$(timeout -s KILL 20 xwd -silent -id "$wid" |
            timeout -s KILL 20 convert xwd:- -format '%[fx:maxima>0]' info: 2>/dev/null)" = 1 ] && break
        sleep 0.2
    done
}

e2e_wait_level() {
    for _ in $(seq 300); do
        case "$(xdotool getwindowname "$wid")" in "Velmorane - "*) break ;; esac
        sleep 0.1
    done
}

e2e_stop_program() {
    kill -KILL "$pid" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    wait "$pid" 2>/dev/null
}

e2e_finish() {
    e2e_stop_program
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    echo "--- stderr"
    cat "$1/stderr.txt"
}

shot() {
    timeout -s KILL 20 xwd -silent -id "$wid" >"$1.xwd" && timeout -s KILL 20 convert "xwd:$1.xwd" "$1"
}

look() {
    if [ $# -eq 0 ]; then
        timeout -s KILL 20 xwd -silent -id "$wid" | md5sum
    else
        timeout -s KILL 20 xwd -silent -id "$wid" | timeout -s KILL 20 convert xwd:- -crop "$1" rgb:- | md5sum
    fi
}

# A loaded machine draws slowly, so no fixed pause would do: wait (at most
# 20 s) until the picture differs, then a little longer for the frame after.
settle() {
    local before="$1"
    shift
    for _ in $(seq 100); do
        [ "$(look "$@")" != "$before" ] && break
        sleep 0.2
    done
    sleep 0.5
}

# What moves on its own (a body landing, a level's first frames) is done
# when two pictures half a second apart are the same (waits at most 20 s);
# with a part, only that part counts (a wielded weapon sways on).
still() {
    local before now
    before="$(look "$@")"
    for _ in $(seq 40); do
        sleep 0.5
        now="$(look "$@")"
        [ "$now" = "$before" ] && break
        before="$now"
    done
}

# Waits (at most 20 s) until the window's pixel at X Y is RRGGBB (as
# "00FF00"): for what shows only once the world has got somewhere, however
# slowly a loaded machine draws it.
wait_colour() {
    for _ in $(seq 100); do
        [ "$(timeout -s KILL 20 xwd -silent -id "$wid" |
            timeout -s KILL 20 convert xwd:- -format "%[hex:p{$1,$2}]" info: 2>/dev/null)" = "$3" ] && break
        sleep 0.2
    done
}

# On the save screen: picks the slot box at X Y, types NAME and saves, then
# waits (at most 20 s) until the program says the save is written whole.
save_in_slot() {
    click "$1" "$2"
    press Return
    xdotool type --delay 50 "$3"
    press Return
    for _ in $(seq 100); do
        grep -q '^\[info\] saved ' "$out/stderr.txt" && break
        sleep 0.2
    done
}

press() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool key "$1"
    settle "$before"
}

# Types TEXT into the window and waits for the picture to change.
typed() {
    local before
    before="$(look)"
    xdotool windowfocus --sync "$wid"
    xdotool type --delay 40 "$1"
    settle "$before"
}

click() {
    local before
    before="$(look)"
    xdotool mousemove --window "$wid" "$1" "$2" click 1
    settle "$before"
}
