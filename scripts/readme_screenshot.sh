#!/usr/bin/env bash
# Makes the README's picture, docs/screenshot.png: the demo installation's
# open-air level (the shore, through the gatehouse's west door) at
# 1280x960, drawn by the program itself through --screenshot. Builds into
# build-readme (or the folder given as the first argument) and, without a
# display, runs on a virtual one with Mesa's software renderer.
#
# Usage: scripts/readme_screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$(pwd)"
build="${1:-$root/build-readme}"
level="l1shore.kv6"
out="$root/docs/screenshot.png"

PKG_CONFIG_PATH="$(scripts/deps.sh build | tail -n 1)"
export PKG_CONFIG_PATH
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmorane vm_demo_installation

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Never the user's own settings: a view size from them would shrink the picture.
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export SDL_AUDIO_DRIVER=dummy
if [ -z "${DISPLAY:-}" ]; then
    . scripts/virtual_display.sh
    start_virtual_display "$scratch"
fi

mkdir -p "$root/docs"
timeout -s KILL 60 "$build/bin/velmorane" --data "$build/demo" --level "$level" --size 1280x960 \
    --no-intro --screenshot "$out"
# The program writes stored (uncompressed) deflate blocks; the README's copy
# is squeezed when ImageMagick is there.
if command -v convert >/dev/null; then
    convert "$out" -define png:compression-level=9 "$scratch/small.png" && mv "$scratch/small.png" "$out"
fi
echo "wrote $out"
