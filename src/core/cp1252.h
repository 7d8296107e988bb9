// The game's texts are Windows-1252; this maps its bytes to Unicode code
// points and UTF-8. The five bytes Windows-1252 leaves undefined map to the
// code point of the same value. Converted strings belong to the caller's arena.
#pragma once

#include "core/arena.h"

u32 cp1252_to_unicode(u8 byte);
// Writes 1 to 4 bytes of UTF-8 (no terminator) and returns how many. Code
// points UTF-8 cannot carry (surrogates, above U+10FFFF) become U+FFFD.
u32 utf8_encode(u32 code_point, u8 *output);
// A new NUL-terminated UTF-8 string in the arena; null when memory runs out
// or the length is too large to size the result.
char *cp1252_to_utf8(Arena *arena, const u8 *bytes, u64 length);
