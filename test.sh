#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build's
# tests (the OpenGL and whole-program ones on a virtual X display with Mesa's
# software renderer), then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$(pwd)"
jobs="$(nproc)"

PKG_CONFIG_PATH="$(scripts/deps.sh test | tail -n 1)"
export PKG_CONFIG_PATH

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Tests never touch the user's own settings or saves.
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$XDG_DATA_HOME"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export SDL_AUDIO_DRIVER="${SDL_AUDIO_DRIVER:-dummy}"
# A virtual display with a real OpenGL 3.3 core context from llvmpipe.
. scripts/virtual_display.sh
start_virtual_display "$scratch"

build_suite() {
    local dir="$1" type="$2"
    echo "== $type build in $dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    cmake --build "$dir"
}

run_tests() {
    local dir="$1"
    shift
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@"
}

build_suite build RelWithDebInfo
run_tests build

build_suite build-asan Sanitize
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks are checked in our own code's tests. Tests that open a GL context are
# run without the leak check: llvmpipe keeps allocations in its compiler
# until exit, some from modules unloaded by then, which no suppression can
# name.
ASAN_OPTIONS="detect_leaks=1" run_tests build-asan -L unit
ASAN_OPTIONS="detect_leaks=0" run_tests build-asan -LE unit

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzzers"
    scripts/fuzz.sh
fi
