#!/usr/bin/env bash
# Installs what Velmorane needs to build (and, with "test", to run its tests)
# on a Debian machine, and builds SDL3 from Debian's own source package into
# .deps/sdl3 when the system has no SDL3 of its own.
#
# Usage: scripts/deps.sh [build|test]
# Prints the PKG_CONFIG_PATH to use on its last line of standard output.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
want="${1:-build}"
prefix="$here/.deps/sdl3"

build_pkgs=(cmake ninja-build g++ pkg-config libvorbis-dev googletest libgtest-dev
    libgl-dev libegl-dev libbenchmark-dev vorbis-tools)
# What SDL3's own build needs for a window, GL and sound on X11 and Wayland.
sdl_build_pkgs=(dpkg-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev
    libxfixes-dev libxi-dev libxss-dev libxtst-dev libxkbcommon-dev
    libwayland-dev wayland-protocols libdecor-0-dev libgles-dev libdrm-dev
    libgbm-dev libasound2-dev libpulse-dev libudev-dev)
test_pkgs=(xvfb xauth libgl1-mesa-dri pngcheck python3 python3-networkx clang libclang-rt-14-dev imagemagick python3-lzss genisoimage bchunk sox ffmpeg xdotool x11-apps)

missing_pkgs() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

apt_updated=0
install_pkgs() {
    local missing
    missing=$(missing_pkgs "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "velmorane: please install these packages first:" >&2
        echo "  sudo apt-get install $(echo $missing)" >&2
        exit 1
    fi
    if [ $apt_updated -eq 0 ]; then
        apt-get update -qq >&2
        apt_updated=1
    fi
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

# The first plain Debian archive URI this machine's apt already uses, so the
# project never names a mirror of its own.
debian_uri() {
    local f uri
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$f")
        [ -n "$uri" ] && { echo "$uri"; return; }
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { if ($i !~ /security/) { print $i; exit } else break } }' "$f")
        [ -n "$uri" ] && { echo "$uri"; return; }
    done
}

build_sdl3() {
    install_pkgs "${sdl_build_pkgs[@]}"
    local work="$here/.deps/work"
    rm -rf "$work"
    mkdir -p "$work/lists/partial" "$work/parts" "$work/src"
    local uri
    uri=$(debian_uri)
    if [ -z "$uri" ]; then
        echo "velmorane: no Debian archive in this machine's apt sources to fetch SDL3's source from" >&2
        exit 1
    fi
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" >"$work/sources.list"
    local aptopts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
        -o "Dir::State::Lists=$work/lists" -o "APT::Sandbox::User=root")
    echo "velmorane: fetching SDL3's Debian source package" >&2
    apt-get "${aptopts[@]}" update -qq >&2
    (cd "$work/src" && apt-get "${aptopts[@]}" source -qq libsdl3 >&2)
    local srcdir
    srcdir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libsdl3-*' | head -1)
    [ -n "$srcdir" ] || { echo "velmorane: SDL3's source did not unpack" >&2; exit 1; }
    echo "velmorane: building SDL3 into $prefix" >&2
    cmake -S "$srcdir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_TESTS=OFF -DSDL_RPATH=ON >&2
    cmake --build "$work/build" >&2
    cmake --install "$work/build" >&2
    rm -rf "$work"
}

install_pkgs "${build_pkgs[@]}"
[ "$want" = test ] && install_pkgs "${test_pkgs[@]}"

pcpath="$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
if ! pkg-config --exists sdl3 && ! PKG_CONFIG_PATH="$pcpath" pkg-config --exists sdl3; then
    if apt-cache show libsdl3-dev >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
        install_pkgs libsdl3-dev
    else
        build_sdl3
    fi
fi
echo "$pcpath"
