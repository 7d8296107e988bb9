// A level's navigation graph: nodes with a position and links with a cost,
// used by the monsters' path finding and the level's ambient sounds. The
// nodes and links are copies in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 NAVGRAPH_MAX_NODES = 65536;

struct NavLink {
    u16 cost;
    u16 target;  // node index
};

struct NavNode {
    f32 x, y, z;
    u32 w;        // the fourth of the node's four leading values
    u32 value32;  // carried for the path finder
    u16 value16;  // carried for the path finder
    u8 link_count;
    NavLink *links;
};

struct NavGraph {
    NavNode *nodes;
    u32 node_count;
};

Status navgraph_parse(const u8 *bytes, u64 length, Arena *arena, NavGraph *graph);
// Whether a graph name from LEVELS.TXT may be read as a file of GAMEDATA:
// not empty, at most 63 characters, no separator and no "..".
bool navgraph_name_ok(const char *name);
// "GAMEDATA/<name>" for a name that navgraph_name_ok accepts; otherwise
// STATUS_INVALID_ARGUMENT and an empty buffer.
Status navgraph_path(const char *name, char *buffer, u64 capacity);
