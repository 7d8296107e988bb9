#include "audio/wav.h"

#include <cstring>

#include "core/bytes.h"

static constexpr u16 WAV_FORMAT_PCM = 1;
static constexpr u64 WAV_CHUNK_HEADER_SIZE = 8;

static bool tag_is(const u8 *tag, const char *expected)
{
    return tag != nullptr && memcmp(tag, expected, 4) == 0;
}

Status wav_parse(const void *data, u64 length, WavSound *out)
{
    *out = WavSound{};
    ByteReader reader;
    reader_init(&reader, data, length);
    const u8 *riff = reader_take(&reader, 4);
    reader_u32le(&reader);  // the RIFF size is not trusted: the real length is
    const u8 *wave = reader_take(&reader, 4);
    if (reader.error || !tag_is(riff, "RIFF") || !tag_is(wave, "WAVE")) return STATUS_MALFORMED_DATA;

    WavSound format{};
    bool have_format = false;
    while (reader.size - reader.pos >= WAV_CHUNK_HEADER_SIZE) {
        const u8 *id = reader_take(&reader, 4);
        u32 size = reader_u32le(&reader);
        if (tag_is(id, "fmt ")) {
            // Exactly the chunk's own bytes; a pad byte after an odd-sized
            // format chunk is not skipped, as the files in the wild expect.
            ByteReader body;
            reader_sub(&body, &reader, size);
            u16 tag = reader_u16le(&body);
            u16 channels = reader_u16le(&body);
            u32 rate = reader_u32le(&body);
            reader_u32le(&body);  // byte rate: derived, not trusted
            reader_u16le(&body);  // block align: derived, not trusted
            u16 bits = reader_u16le(&body);
            if (reader.error || body.error) return STATUS_MALFORMED_DATA;
            if (tag != WAV_FORMAT_PCM || (bits != 8 && bits != 16)) return STATUS_UNSUPPORTED;
            if (channels == 0 || channels > WAV_MAX_CHANNELS || rate == 0) return STATUS_UNSUPPORTED;
            format.channels = channels;
            format.rate = rate;
            format.bits = bits;
            have_format = true;
        } else if (tag_is(id, "data")) {
            if (!have_format) return STATUS_MALFORMED_DATA;
            u64 left = reader.size - reader.pos;
            u64 pcm = size < left ? size : left;
            *out = format;
            out->data = reader.data + reader.pos;
            out->byte_length = pcm;
            out->frames = (u32)(pcm / ((u64)(format.bits / 8) * format.channels));
            return STATUS_OK;
        } else {
            // Other chunks are padded to an even length; 64-bit so a size of
            // 0xFFFFFFFF cannot wrap to 0.
            u64 padded = ((u64)size + 1) & ~(u64)1;
            if (!reader_skip(&reader, padded)) break;
        }
    }
    return STATUS_MALFORMED_DATA;
}
