#include "gamedata/automap.h"

#include <cstdint>
#include <cstring>

#include "core/bytes.h"
#include "core/strings.h"

static const char FIRST_LEVEL[] = "l1.kv6";
static const char FIRST_MAP[] = "map000.kvi";
// The level whose map has a second page, and where in it that page starts.
static const char TWO_PAGE_LEVEL[] = "l3.kv6";
constexpr f32 TWO_PAGE_SPLIT_X = 700.0f;
constexpr u64 TABLE_BYTES = (u64)AUTOMAP_LEVELS * AUTOMAP_RECORD_SIZE;

static bool string_at(const u8 *p, const char *text)
{
    return memcmp(p, text, strlen(text) + 1) == 0;
}

// C truncation toward zero, held inside the i32 range so that no position
// (even a wild one) is undefined to convert.
static i64 truncate_to_int(f32 v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483648LL;
    return (i64)(i32)v;
}

constexpr i64 MAX_PERCENT = 1 << 20;

static i64 clamp_i64(i64 v, i64 low, i64 high)
{
    return v < low ? low : v > high ? high : v;
}

Status automap_table_find(const u8 *bytes, u64 length, AutomapTable *table)
{
    if (!table) return STATUS_INVALID_ARGUMENT;
    *table = AutomapTable{};
    // The game's own search wants one byte beyond the table.
    if (!bytes || length <= TABLE_BYTES) return STATUS_NOT_FOUND;
    const u8 *first = nullptr;
    for (u64 p = 0; p + TABLE_BYTES < length; p++) {
        if (bytes[p] == 'l' && string_at(bytes + p, FIRST_LEVEL) && string_at(bytes + p + 13, FIRST_MAP)) {
            first = bytes + p;
            break;
        }
    }
    if (!first) return STATUS_NOT_FOUND;

    AutomapTable out{};
    ByteReader r;
    reader_init(&r, first, TABLE_BYTES);
    for (u32 i = 0; i < AUTOMAP_LEVELS; i++) {
        AutomapLevel *level = &out.levels[i];
        reader_fixed_string(&r, 13, level->level_name, sizeof level->level_name);
        reader_fixed_string(&r, 13, level->map_name, sizeof level->map_name);
        for (i32 &b : level->bounds) b = reader_i32le(&r);
        for (i32 &v : level->rect) v = reader_i32le(&r);
        for (i32 &o : level->offset) o = reader_i32le(&r);
        if (!strstr(level->level_name, ".kv6") || strncmp(level->map_name, "map", 3) != 0)
            return STATUS_MALFORMED_DATA;
    }
    out.count = AUTOMAP_LEVELS;
    *table = out;
    return STATUS_OK;
}

i32 automap_table_level_index(const AutomapTable *table, const char *level_name, f32 x)
{
    if (!table || !level_name) return -1;
    for (u32 i = 0; i < table->count && i < AUTOMAP_LEVELS; i++) {
        if (ascii_casecmp(table->levels[i].level_name, level_name) != 0) continue;
        if (ascii_casecmp(level_name, TWO_PAGE_LEVEL) == 0 && x > TWO_PAGE_SPLIT_X && i + 1 < table->count)
            return (i32)i + 1;
        return (i32)i;
    }
    return -1;
}

void automap_table_world_to_map(const AutomapLevel *entry, f32 x, f32 y, i32 *map_x, i32 *map_y)
{
    const i32 *b = entry->bounds;
    const i32 *r = entry->rect;
    // Differences become integers before they are scaled, as the game does.
    i64 px = b[2] == b[0] ? 0 : truncate_to_int(x - (f32)b[0]) * 100 / ((i64)b[2] - b[0]);
    i64 py = b[1] == b[3] ? 100 : 100 - truncate_to_int(y - (f32)b[3]) * 100 / ((i64)b[1] - b[3]);
    // A damaged table (bounds one unit apart, a far position) gives
    // percentages past any map; held here, the products below stay inside
    // 64 bits and the result inside 32, and every real position is unchanged.
    px = clamp_i64(px, -MAX_PERCENT, MAX_PERCENT);
    py = clamp_i64(py, -MAX_PERCENT, MAX_PERCENT);
    *map_x = (i32)clamp_i64(r[0] + 2 * (i64)entry->offset[0] + ((i64)r[2] - r[0]) * px / 100, INT32_MIN, INT32_MAX);
    *map_y = (i32)clamp_i64(r[1] + 2 * (i64)entry->offset[1] + ((i64)r[3] - r[1]) * py / 100, INT32_MIN, INT32_MAX);
}
