// Decoding a video file with the system's ffmpeg, an implementation of the
// same formats written independently of ours, for frame-by-frame checks.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

struct FfmpegOutput {
    bool ok;
    std::string error;
    std::string bytes;
};

// Every video frame as packed RGB (3 bytes a pixel), frames back to back.
inline FfmpegOutput ffmpeg_video_rgb(const std::string &path)
{
    TempDir dir;
    std::string out = dir.file("frames.rgb");
    ProgramResult r = run_program("/usr/bin/ffmpeg",
                                  {"-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough",
                                   "-f", "rawvideo", "-pix_fmt", "rgb24", out},
                                  {}, 120);
    if (r.exit_code != 0) return {false, r.err, ""};
    return {true, "", read_file(out)};
}

// The first audio stream as raw PCM in its own sample format (u8 or s16le).
inline FfmpegOutput ffmpeg_audio_pcm(const std::string &path, bool bits16)
{
    TempDir dir;
    std::string out = dir.file("audio.pcm");
    ProgramResult r = run_program("/usr/bin/ffmpeg",
                                  {"-v", "error", "-nostdin", "-i", path, "-map", "0:a:0", "-f",
                                   bits16 ? "s16le" : "u8", "-c:a", bits16 ? "pcm_s16le" : "pcm_u8", out},
                                  {}, 120);
    if (r.exit_code != 0) return {false, r.err, ""};
    return {true, "", read_file(out)};
}
