// The game's numbered long texts (object inscriptions, captions) from
// GAMEDATA/TEXT.RSC. The records point into the caller's file buffer, which
// must outlive them; the record array lives in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u16 TEXTRSC_END_ID = 0xFFFF;  // the directory entry that ends the list

struct TextRecord {
    u16 id;
    const u8 *data;  // into the file buffer; Windows-1252 with the game's control bytes
    u64 length;      // without a closing 0xFE
};

struct TextResource {
    TextRecord *records;  // ascending id order
    u32 count;
};

Status textrsc_parse(const u8 *bytes, u64 length, Arena *arena, TextResource *resource);
const TextRecord *textrsc_find(const TextResource *resource, u16 id);
// The record as NUL-terminated UTF-8 in the arena, control bytes shown as
// "{XX}" (a 250 pair as "{XX:YY}"), 252 and 253 as line breaks; null when
// memory runs out or the record is null.
char *textrsc_to_utf8(const TextResource *resource, const TextRecord *record, Arena *arena);
