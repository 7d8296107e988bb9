# Sourced by the scripts that need a display: start_virtual_display SCRATCH
# starts Xvfb with Mesa's software renderer (a real OpenGL 3.3 core context),
# sets DISPLAY and xvfb_pid, and keeps its log in SCRATCH. The caller kills
# xvfb_pid when it is done.
start_virtual_display() {
    local scratch="$1"
    export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_VIDEO_DRIVER=x11
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$scratch/display" ]; then
        cat "$scratch/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        kill "$xvfb_pid" 2>/dev/null
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}
