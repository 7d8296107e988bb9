/*
 * Converts Windows-1252 text to UTF-8 in two steps, byte to code point and code point to bytes.
 * The result is a NUL-terminated string in the caller's arena and lives as long as that storage.
 */
#include "core/cp1252.h"

// The code points of bytes 0x80..0x9F; the undefined ones map to themselves.
static const u16 CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

u32 cp1252_to_unicode(u8 byte)
{
    return byte >= 0x80 && byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : byte;
}

u32 utf8_encode(u32 cp, u8 *out)
{
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form, so the replacement character
    // stands in for them.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = (u8)cp;
        return 1;
    }
    if (cp < 0x800) {
        out[0] = (u8)(0xC0 | cp >> 6);
        out[1] = (u8)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        // Byte 0x80 maps to 0x20AC and is written here as E2 82 AC.
        out[0] = (u8)(0xE0 | cp >> 12);
        out[1] = (u8)(0x80 | (cp >> 6 & 0x3F));
        out[2] = (u8)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (u8)(0xF0 | cp >> 18);
    out[1] = (u8)(0x80 | (cp >> 12 & 0x3F));
    out[2] = (u8)(0x80 | (cp >> 6 & 0x3F));
    out[3] = (u8)(0x80 | (cp & 0x3F));
    return 4;
}

char *cp1252_to_utf8(Arena *arena, const u8 *bytes, u64 length)
{
    // Every byte of Windows-1252 takes at most 3 bytes of UTF-8.
    if (length > UINT64_MAX / 3 - 1) return nullptr;
    // Reserves the worst case: 10 bytes of plain ASCII take 31, of which 11 are used.
    u8 *out = (u8 *)arena_alloc(arena, length * 3 + 1, 1);
    if (!out) return nullptr;
    u64 n = 0;
    for (u64 i = 0; i < length; i++) n += utf8_encode(cp1252_to_unicode(bytes[i]), out + n);
    out[n] = 0;
    return (char *)out;
}
