#!/usr/bin/env bash
# Installs what is missing, builds, and plays. Without --data and without
# KV_DATA_DIR it plays the demo installation the build writes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root="$(pwd)"

PKG_CONFIG_PATH="$(scripts/deps.sh build | tail -n 1)"
export PKG_CONFIG_PATH
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velmorane vm_demo_installation

has_data=0
for a in "$@"; do
    case "$a" in -d|--data) has_data=1 ;; esac
done
if [ $has_data -eq 0 ] && [ -z "${KV_DATA_DIR:-}" ]; then
    set -- --data "$root/build/demo" "$@"
fi
exec "$root/build/bin/velmorane" "$@"
