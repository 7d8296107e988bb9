#!/usr/bin/env python3
"""Runs every benchmark of the build and prints each figure beside its
reference, measured in the same run: the render frames beside a frame that
only clears and swaps (render_bench prints those ratios itself), name
lookups at 2,000 files beside 32, Smacker decoding beside ffmpeg's decode of
the same files, and LZSS expansion beside python3-lzss's C decoder on the
very same compressed bytes. The machine may be shared, so the load is
printed first and only the ratios mean anything.

Usage: bench/report.py [BUILD_DIR]   (default: build; the render benchmark
needs a display with OpenGL 3.3, e.g. under Xvfb)
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time


def run_json(binary, env, extra=()):
    """The benchmark's runs by name, from its JSON output."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, "--benchmark_out=" + out.name, "--benchmark_out_format=json", *extra],
                       env=env, check=True, stdout=subprocess.DEVNULL)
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


def python_lzss_rate(lz, raw):
    """Bytes a second of python3-lzss's C decoder on the file, checked against the raw bytes."""
    code = ("import lzss, sys, time\n"
            "lz = open(sys.argv[1], 'rb').read(); raw = open(sys.argv[2], 'rb').read()\n"
            "assert lzss.decompress(lz) == raw\n"
            "n = 0; t = time.perf_counter()\n"
            "while time.perf_counter() - t < 1.0:\n"
            "    lzss.decompress(lz); n += 1\n"
            "print(n * len(raw) / (time.perf_counter() - t))\n")
    # The distribution's own interpreter, where python3-lzss is installed.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"
    out = subprocess.run([python, "-c", code, lz, raw], capture_output=True, text=True, check=True).stdout
    return float(out.strip())


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bins = os.path.join(build, "bin")
    work = tempfile.mkdtemp(prefix="velmorane_bench.")
    env = dict(os.environ, VM_BENCH_DIR=work)
    print("load:", open("/proc/loadavg").read().split()[:3], "at", time.strftime("%H:%M:%S UTC", time.gmtime()))

    print("\n== render (ratios to a frame that clears and swaps; 64 lights to 8)")
    if os.environ.get("DISPLAY"):
        subprocess.run([os.path.join(bins, "render_bench"), "--benchmark_filter=^BM_(Frame|ClearSwap)",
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

    print("\n== Smacker, 640x480 (frames a second; ratio to ffmpeg on the same file)")
    smk = run_json(os.path.join(bins, "smk_bench"), env)
    demo = os.path.join(build, "demo", "VIDEOS", "STORY.SMK")
    for name, path, loops in (("BM_SmkDecodeStory", demo, 50),
                              ("BM_SmkDecodeMixed", os.path.join(work, "velmorane_mixed.smk"), 10)):
        ours = smk[name]["frames_per_second"]
        theirs = ffmpeg_fps(path, loops)
        print(f"{name:24} {ours:10.0f} fps   ffmpeg {theirs:10.0f} fps   ratio {ours / theirs:5.2f}")

    print("\n== LZSS (bytes a second of output; ratio to python3-lzss's C decoder on the same bytes)")
    lz = run_json(os.path.join(bins, "lzss_bench"), env)
    for sample, plain, known in (("text", "BM_LzssText", "BM_LzssKnownSize/code:0"),
                                 ("code", "BM_LzssCode", "BM_LzssKnownSize/code:1")):
        base = os.path.join(work, "velmorane_lzss_" + sample)
        theirs = python_lzss_rate(base + ".lz", base + ".raw")
        for label, name in (("size counted first", plain), ("size known, one pass", known)):
            ours = lz[name]["bytes_per_second"]
            print(f"{sample} {label:22} {ours / 1e6:8.0f} MB/s   python3-lzss {theirs / 1e6:6.0f} MB/s"
                  f"   ratio {ours / theirs:5.2f}")
    print("\nload:", open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
