// The game's automap areas: for each, the level file, the map picture and
// the rectangles that turn world positions into map pixels, read from the
// raw bytes of its executable. The caller owns the AutomapTable.
#pragma once

#include "core/status.h"

constexpr u32 AUTOMAP_LEVELS = 29;
constexpr u32 AUTOMAP_RECORD_SIZE = 66;

struct AutomapLevel {
    char level_name[13];
    char map_name[13];
    i32 bounds[4];  // world bounds b0..b3
    i32 rect[4];    // map rectangle r0..r3
    i32 offset[2];
};

struct AutomapTable {
    AutomapLevel levels[AUTOMAP_LEVELS];
    u32 count;
};

// STATUS_NOT_FOUND without the table; STATUS_MALFORMED_DATA when an entry
// is not a level with a map. The table is cleared first.
Status automap_table_find(const u8 *bytes, u64 length, AutomapTable *table);
// The entry of a level file (case-insensitive), the next one for the second
// page of the one level that has two; -1 when none.
i32 automap_table_level_index(const AutomapTable *table, const char *level_name, f32 x);
void automap_table_world_to_map(const AutomapLevel *entry, f32 x, f32 y, i32 *map_x, i32 *map_y);
