#!/usr/bin/env python3
"""Runs every benchmark of the build and prints each figure beside its
reference, measured in the same run and interleaved with it: the render
frames (the lit view, the play frame with the HUD) beside a frame that only
clears and swaps and beside a floor that draws the same views with textures
only, 64 lights beside 8 (render_bench prints those ratios itself, its
benchmarks taking turns over several repetitions), name lookups at 2,000
files beside 32, Smacker decoding beside ffmpeg's decode of the same files,
and LZSS expansion of text and of a system program's machine code beside
python3-lzss's C decoder on the very same compressed bytes; ours and
theirs alternate round by round, and the ratios are the rounds' median and
best against best. The machine may be shared, so the load is printed first
and last, and only the ratios mean anything.

Usage: bench/report.py [BUILD_DIR]   (default: build; the render benchmark
needs a display with OpenGL 3.3, e.g. under Xvfb)
"""
import json
import statistics
import os
import re
import subprocess
import sys
import tempfile
import time


ROUNDS = 5
# Programs whose code section makes the machine-code sample: stripped,
# large, and installed here.
CODE_SOURCES = ("/usr/bin/cmake", "/usr/bin/ctest", "/usr/bin/gdb", "/usr/bin/objdump")


def run_json(binary, env, extra=()):
    """The benchmark's runs by name, from its JSON output."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        # Its console report and context are left out; only the figures count.
        subprocess.run([binary, "--benchmark_out=" + out.name, "--benchmark_out_format=json", *extra],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out.name) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"] if "error_occurred" not in b}


def ffmpeg_fps(path, loops):
    """Frames a second of ffmpeg decoding the video `loops` times, one thread."""
    frames = int(subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                 "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path],
                                capture_output=True, text=True, check=True).stdout.strip())
    err = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-threads", "1", "-benchmark",
                          "-stream_loop", str(loops - 1), "-i", path, "-f", "null", "-"],
                         capture_output=True, text=True, check=True).stderr
    rtime = float(re.search(r"rtime=([0-9.]+)s", err).group(1))
    return frames * loops / rtime


def python_lzss_rate(lz, raw, seconds=0.5):
    """Bytes a second of python3-lzss's C decoder on the file, checked against the raw bytes."""
    code = ("import lzss, sys, time\n"
            "lz = open(sys.argv[1], 'rb').read(); raw = open(sys.argv[2], 'rb').read()\n"
            "assert lzss.decompress(lz) == raw\n"
            "n = 0; t = time.perf_counter()\n"
            "while time.perf_counter() - t < float(sys.argv[3]):\n"
            "    lzss.decompress(lz); n += 1\n"
            "print(n * len(raw) / (time.perf_counter() - t))\n")
    # The distribution's own interpreter, where python3-lzss is installed.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"
    out = subprocess.run([python, "-c", code, lz, raw, str(seconds)], capture_output=True, text=True, check=True).stdout
    return float(out.strip())


def machine_code(work):
    """A file of real machine code: the .text section of a system program."""
    for program in CODE_SOURCES:
        if not os.path.exists(program):
            continue
        out = os.path.join(work, "code.text")
        if subprocess.run(["objcopy", "-O", "binary", "--only-section=.text", program, out],
                          stderr=subprocess.DEVNULL).returncode == 0 and os.path.getsize(out) > 0:
            return program, out
    return None, None


def interleaved(pairs):
    """Runs each (ours, theirs) pair of callables ROUNDS times, taking turns
    (which goes first alternates); returns per pair the lists of both."""
    results = [([], []) for _ in pairs]
    for r in range(ROUNDS):
        for (ours, theirs), (a, b) in zip(pairs, results):
            if r % 2:
                b.append(theirs()); a.append(ours())
            else:
                a.append(ours()); b.append(theirs())
    return results


def print_rates(label, unit, scale, ours, other, theirs):
    """Rates (higher is faster): medians, and the ratios of the rounds'
    median and of best against best."""
    ratios = [a / b for a, b in zip(ours, theirs)]
    print(f"{label:30} {statistics.median(ours) / scale:9.0f} {unit}   {other} {statistics.median(theirs) / scale:9.0f}"
          f" {unit}   ratio median {statistics.median(ratios):5.2f}, best {max(ours) / max(theirs):5.2f}"
          f" ({len(ratios)} rounds)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bins = os.path.join(build, "bin")
    work = tempfile.mkdtemp(prefix="velmorane_bench.")
    program, code = machine_code(work)
    env = dict(os.environ, VM_BENCH_DIR=work, VM_BENCH_CODE=code or "")
    print("load:", open("/proc/loadavg").read().split()[:3], "at", time.strftime("%H:%M:%S UTC", time.gmtime()))

    print(f"\n== render (ratios to a frame that clears and swaps and to the textures-only floor; 64 lights to 8;"
          f" {ROUNDS} repetitions taking turns)")
    if os.environ.get("DISPLAY"):
        subprocess.run([os.path.join(bins, "render_bench"), "--benchmark_filter=^BM_(Frame|ClearSwap)",
                        f"--benchmark_repetitions={ROUNDS}", "--benchmark_enable_random_interleaving=true",
                        "--benchmark_color=false"], env=env)
        print("\n== entering the level again: its load and first frame, the driver's shader cache off")
        subprocess.run([os.path.join(bins, "render_bench"), "--benchmark_filter=LevelFirstFrame",
                        "--benchmark_color=false"], env=dict(env, MESA_SHADER_CACHE_DISABLE="true"))
    else:
        print("skipped: no display")

    print("\n== the world's queries (the body's move, lines of sight, a sphere's contacts;"
          " 10 against 10,000 objects along the path)")
    subprocess.run([os.path.join(bins, "body_bench"), "--benchmark_color=false"], env=env)

    print("\n== lookups (ratios to the same lookup with 32 files)")
    subprocess.run([os.path.join(bins, "vfs_bench"), "--benchmark_color=false"], env=env)

    print(f"\n== Smacker, 640x480 (frames a second; ffmpeg on the same file, one thread; {ROUNDS} rounds taking turns)")
    smk_bin = os.path.join(bins, "smk_bench")
    demo = os.path.join(build, "demo", "VIDEOS", "STORY.SMK")
    videos = (("BM_SmkDecodeStory", demo, 50),
              ("BM_SmkDecodeMixed", os.path.join(work, "velmorane_mixed.smk"), 10))
    # Once first: the bench writes the mixed video that ffmpeg then reads.
    run_json(smk_bin, env, ["--benchmark_filter=^BM_SmkDecodeMixed$", "--benchmark_min_time=0.01"])
    pairs = [(lambda n=name: run_json(smk_bin, env, [f"--benchmark_filter=^{n}$"])[n]["frames_per_second"],
              lambda p=path, l=loops: ffmpeg_fps(p, l)) for name, path, loops in videos]
    for (name, _, _), (ours, theirs) in zip(videos, interleaved(pairs)):
        print_rates(name, "fps", 1, ours, "ffmpeg", theirs)

    print(f"\n== LZSS (bytes a second of output; python3-lzss's C decoder on the same bytes; {ROUNDS} rounds"
          " taking turns)")
    print("machine code:", f"the .text section of {program}" if program else "none found (objcopy, a system program)")
    lz_bin = os.path.join(bins, "lzss_bench")
    # Once first: the bench writes the samples, raw and compressed.
    run_json(lz_bin, env, ["--benchmark_filter=^BM_Lzss(Text|Code)$", "--benchmark_min_time=0.01"])
    samples = [("text", "BM_LzssText", "BM_LzssKnownSize/code:0")]
    if program:
        samples.append(("code", "BM_LzssCode", "BM_LzssKnownSize/code:1"))
    rows, pairs = [], []
    for sample, plain, known in samples:
        base = os.path.join(work, "velmorane_lzss_" + sample)
        for label, name in (("size counted first", plain), ("size known, one pass", known)):
            rows.append(f"{sample} {label}")
            pairs.append((lambda n=name: run_json(lz_bin, env, [f"--benchmark_filter=^{n}$", "--benchmark_min_time=0.2"])[n]
                          ["bytes_per_second"],
                          lambda b=base: python_lzss_rate(b + ".lz", b + ".raw")))
    for row, (ours, theirs) in zip(rows, interleaved(pairs)):
        print_rates(row, "MB/s", 1e6, ours, "python3-lzss", theirs)
    print("\nload:", open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
