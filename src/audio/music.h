// The music decoder: an Ogg Vorbis file held in memory, read through
// Debian's libvorbisfile and handed out as 16-bit interleaved frames of at
// most two channels. The caller keeps the file's bytes alive while the
// decoder lives; music_close frees the decoder. Pure code with no SDL, so the
// audio device, the tests and the fuzz build share the one path. A file is
// decoded whole once in a child process before it is opened, so whatever the
// library does on a damaged file ends that child and never the game.
#pragma once

#include "core/status.h"
#include "core/types.h"

constexpr u32 MUSIC_MAX_CHANNELS = 2;   // channels a read hands out
constexpr u32 MUSIC_READ_FRAMES = 1024;  // most frames one read hands out

struct MusicDecoder;

// STATUS_UNSUPPORTED above INT_MAX bytes; STATUS_MALFORMED_DATA when the
// bytes are not a Vorbis stream libvorbisfile opens, or one that yields no
// sound, reports a fault or takes the decoder down before its end;
// STATUS_IO_ERROR when no process can be started to try it;
// STATUS_OUT_OF_MEMORY.
Status music_open(const void *data, u64 len, MusicDecoder **out);
// The stream's rate in Hz and its channels as read: 1 for a mono file, 2 for
// anything with more.
i32 music_rate(const MusicDecoder *dec);
u32 music_channels(const MusicDecoder *dec);
// Up to `frames` frames (at most MUSIC_READ_FRAMES) of music_channels()
// interleaved samples into out; the frames read, 0 at the end of the stream
// or once the decoder reported a fault (it is not asked again after that).
u32 music_read(MusicDecoder *dec, i16 *out, u32 frames);
// Back to the first frame, by opening the decoder afresh (this allocates);
// 0 after a fault or when that fails.
u8 music_rewind(MusicDecoder *dec);
// Null is ignored.
void music_close(MusicDecoder *dec);
