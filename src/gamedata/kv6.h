// KV6 level files: the tree of tagged chunks that lists a level's model
// files, objects, flats, lights, views, bounding box and water level, and the
// per-record logic chunks (properties, controller scripts, links) the game
// world reads on demand. Everything parsed lives in the caller's arena; raw
// chunks point into the file buffer, which must outlive the results.
#pragma once

#include "core/arena.h"
#include "core/mat3.h"
#include "core/status.h"

// Tags compare as the little-endian u32 of their four ASCII bytes.
constexpr u32 kv6_tag(const char (&t)[5])
{
    return (u32)(u8)t[0] | (u32)(u8)t[1] << 8 | (u32)(u8)t[2] << 16 | (u32)(u8)t[3] << 24;
}

// The most chunks of one tag a sequence may hold, and the most model names.
constexpr u32 KV6_MAX_RECORDS = 65536;
constexpr u32 KV6_NAME_SLOT = 260;
constexpr i32 KV6_STRU_MODE = 122;

struct Kv6Chunk {
    u32 tag;
    const u8 *data;  // the payload, inside the file buffer
    u32 length;
};

// A walk over a chunk sequence. A chunk whose header or payload runs past
// the end of the sequence stops the walk and sets error.
struct Kv6Iter {
    const u8 *data;
    u64 size;
    u64 pos;
    u8 error;
};

// Positions read from a level lie within +-KV6_POSITION_LIMIT game units on
// each axis (far beyond any level; exact as a float).
constexpr i32 KV6_POSITION_LIMIT = 1 << 24;

struct LevelObject {
    i32 id;
    u32 model_index;
    i32 pos[3];
    i32 angles[3];  // 2048 units to a turn
    i32 sele;
    Kv6Chunk raw;  // the whole OBJD
};

struct LevelFlat {
    i32 id;
    const char *image_name;  // "" without FILN
    i32 pos[3];
    i32 scale;
    i32 ambient;
    i32 sele;
    Kv6Chunk raw;
};

struct LevelLight {
    i32 id;
    i32 type;
    i32 pos[3];
    i32 radius;
    i32 brightness;
    Kv6Chunk raw;
};

struct LevelView {
    i32 id;
    i32 type;
    i32 pos[3];
    i32 angles[3];
    i32 ambient;
};

struct LevelFile {
    const char **model_names;
    u32 model_name_count;
    LevelObject *objects;
    u32 object_count;
    LevelFlat *flats;
    u32 flat_count;
    LevelLight *lights;
    u32 light_count;
    LevelView *views;
    u32 view_count;
    u8 has_bbox;
    i32 bbox[6];
    i32 water;
};

struct LogicRecord {
    i32 id;          // the IDNB: what the record means
    const u8 *data;  // the RAWD payload
    u32 length;
};

struct LogicLink {
    i32 type;
    i32 number;
};

struct ObjectLogic {
    LogicRecord *stru;
    u32 stru_count;
    LogicRecord *ctrl;
    u32 ctrl_count;
    LogicLink *links;
    u32 link_count;
};

Status kv6_parse_level(const u8 *bytes, u64 length, Arena *arena, LevelFile *level);
// The STRU, CTRL and LINK children of one record's raw chunk, in file order.
Status kv6_parse_logic(const Kv6Chunk *raw, Arena *arena, ObjectLogic *logic);
// The first STRU with that type id, or null.
const LogicRecord *kv6_find_stru(const ObjectLogic *logic, i32 id);
// The i-th little-endian i32 of the record's data; 0 for a null or short record.
i32 kv6_rawd_int(const LogicRecord *record, u32 i);
// True when the record carries an item (STRU 105, 107, 115 or 116).
bool kv6_logic_is_special(const ObjectLogic *logic);
// -1 without a valid STRU 122; else 1 when its data starts with a non-zero
// u32, 0 otherwise. The last STRU 122 decides.
i32 kv6_stru122_mode(const Kv6Chunk *raw);
// Keeps, in place and in order, the objects, flats and lights meant for the
// mode (0 or 1) or for every mode; returns how many were removed.
u32 kv6_filter_by_mode(LevelFile *level, i32 mode);
// The rotation of three level angles, row-major.
void kv6_angles_to_matrix(const i32 angles[3], Mat3 *matrix);

// Chunk walking over a sequence of chunks (a file or a container's payload).
void kv6_iter_init(Kv6Iter *iter, const u8 *data, u64 length);
// The next chunk; false at the end or on a truncated chunk (error set).
bool kv6_iter_next(Kv6Iter *iter, Kv6Chunk *chunk);
// Chunks of that tag in the sequence; *error is set on a truncated chunk or
// a count above KV6_MAX_RECORDS.
u32 kv6_count_tag(const u8 *data, u64 length, u32 tag, bool *error);
// The container's first child of that tag; false when there is none before
// the end or a truncated chunk.
bool kv6_find_child(const Kv6Chunk *container, u32 tag, Kv6Chunk *child);
// One STRU or CTRL: valid when it holds a RAWD (the last is the data) and
// its last IDNB has exactly 4 bytes.
bool kv6_read_logic_record(const Kv6Chunk *chunk, LogicRecord *record);
