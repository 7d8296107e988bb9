#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for a bounded time
# on a fresh corpus, seeded from fuzz/corpus/<name>/ when that exists.
# Exits non-zero when any target reports a finding; the input that caused it
# is kept in build-fuzz/findings/.
#
# Environment: FUZZ_SECONDS (per target, default 30), FUZZ_JOBS (targets run
# at once, default half the cores), FUZZ_RUNS (inputs after which a target
# stops early, default none), FUZZ_ONLY (names of the targets to run,
# separated by blanks, default all).
#
# Leaks are checked in our own code; fuzz/lsan.supp names the system
# libraries' known leaks, which are not ours to mend.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$(pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
runs="${FUZZ_RUNS:-}"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in clang clang++; do
    command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is not installed (scripts/deps.sh test)" >&2; exit 1; }
done

# SDL3 (for the key names settings.ini holds) may be the copy scripts/deps.sh
# built into .deps.
export PKG_CONFIG_PATH="$root/.deps/sdl3/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVM_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vm_fuzzers

mapfile -t fuzzers < <(grep -v '^$' "$build/fuzzers.txt")
if [ -n "${FUZZ_ONLY:-}" ]; then
    wanted=()
    for name in $FUZZ_ONLY; do
        grep -qx "$name" "$build/fuzzers.txt" || { echo "fuzz.sh: no fuzz target $name" >&2; exit 1; }
        wanted+=("$name")
    done
    fuzzers=("${wanted[@]}")
fi
[ "${#fuzzers[@]}" -gt 0 ] || { echo "fuzz.sh: no fuzz targets" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/findings"

run_one() {
    local name="$1"
    local corpus="$scratch/$name"
    local args=(-max_total_time="$seconds" -print_final_stats=1
        -artifact_prefix="$build/findings/$name-" "$corpus")
    [ -n "$runs" ] && args=(-runs="$runs" "${args[@]}")
    mkdir -p "$corpus"
    [ -d "$root/fuzz/corpus/$name" ] && args+=("$root/fuzz/corpus/$name")
    [ -f "$root/fuzz/$name.dict" ] && args=(-dict="$root/fuzz/$name.dict" "${args[@]}")
    if "$build/bin/$name" "${args[@]}" >"$scratch/$name.log" 2>&1; then
        echo "fuzz: $name: no finding in $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second' "$scratch/$name.log" | grep -o '[0-9]* second' | grep -o '[0-9]*')s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz: $name: FINDING" >&2
        tail -n 60 "$scratch/$name.log" >&2
        return 1
    fi
}

failed=0
running=0
for name in "${fuzzers[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_one "$name" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

if [ "$failed" -ne 0 ]; then
    echo "fuzz: findings kept in $build/findings" >&2
    exit 1
fi
echo "fuzz: ${#fuzzers[@]} passed, 0 failed"
