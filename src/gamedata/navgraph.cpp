/*
 * Parses a serialized navigation graph into nodes and links held in an arena, and turns a graph's
 * name into a checked path. The node count is tested against the input's size first, then each
 * size-prefixed record is read through its own sub-reader. The caller's graph is filled in last,
 * so it stays empty on failure, though arena memory taken by then is not given back.
 */
#include "gamedata/navgraph.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/path.h"

constexpr u64 NAVGRAPH_NODE_FIXED = 37;  // record bytes before the links
constexpr u64 NAVGRAPH_LINK_SIZE = 4;
constexpr u64 NAVGRAPH_NAME_MAX = 63;

static f32 bits_to_f32(u32 bits)
{
    f32 f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// One node record of the given size, read inside its own bounds.
static Status read_node(ByteReader *rec, u64 record_size, u32 node_count, Arena *arena, NavNode *node)
{
    reader_skip(rec, 8);
    node->x = bits_to_f32(reader_u32le(rec));
    node->y = bits_to_f32(reader_u32le(rec));
    node->z = bits_to_f32(reader_u32le(rec));
    node->w = reader_u32le(rec);
    reader_skip(rec, 4);
    node->value32 = reader_u32le(rec);
    node->value16 = reader_u16le(rec);
    reader_skip(rec, 2);
    u8 links = reader_u8(rec);
    if (rec->error) return STATUS_MALFORMED_DATA;
    // The link count must explain the record's size exactly: 3 links need 37 + 4 * 3 = 49 bytes.
    if (record_size != NAVGRAPH_NODE_FIXED + NAVGRAPH_LINK_SIZE * links) return STATUS_MALFORMED_DATA;
    node->link_count = links;
    if (links == 0) return STATUS_OK;
    node->links = (NavLink *)arena_alloc(arena, links * sizeof(NavLink), alignof(NavLink));
    if (!node->links) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i < links; i++) {
        node->links[i].cost = reader_u16le(rec);
        u32 target = reader_u16le(rec);
        // Keeps each stored target usable as an index into the graph's nodes.
        if (target >= node_count) return STATUS_MALFORMED_DATA;
        node->links[i].target = (u16)target;
    }
    return rec->error ? STATUS_MALFORMED_DATA : STATUS_OK;
}

Status navgraph_parse(const u8 *bytes, u64 length, Arena *arena, NavGraph *graph)
{
    *graph = {};
    ByteReader r;
    reader_init(&r, bytes, length);
    u64 count = reader_u32le(&r);
    if (r.error || count > NAVGRAPH_MAX_NODES) return STATUS_MALFORMED_DATA;
    // Each node takes at least 4 + 37 = 41 bytes, so a count of 10 with fewer than 410 bytes after
    // it is refused before anything is allocated.
    if (length - 4 < count * (4 + NAVGRAPH_NODE_FIXED)) return STATUS_MALFORMED_DATA;
    if (count == 0) return r.pos == length ? STATUS_OK : STATUS_MALFORMED_DATA;

    NavNode *nodes = (NavNode *)arena_alloc(arena, count * sizeof(NavNode), alignof(NavNode));
    if (!nodes) return STATUS_OUT_OF_MEMORY;
    for (u64 i = 0; i < count; i++) {
        u64 size = reader_u32le(&r);
        if (r.error || size < NAVGRAPH_NODE_FIXED || size > length - r.pos) return STATUS_MALFORMED_DATA;
        ByteReader rec;
        reader_sub(&rec, &r, size);
        Status st = read_node(&rec, size, (u32)count, arena, &nodes[i]);
        if (st != STATUS_OK) return st;
    }
    // Bytes left over after the last record make the whole graph malformed.
    if (r.pos != length) return STATUS_MALFORMED_DATA;
    graph->nodes = nodes;
    graph->node_count = (u32)count;
    return STATUS_OK;
}

bool navgraph_name_ok(const char *name)
{
    if (!name || !name[0] || strlen(name) > NAVGRAPH_NAME_MAX) return false;
    // Refuses two dots anywhere, so "a..b" fails as well.
    if (strstr(name, "..")) return false;
    for (const char *p = name; *p; p++) {
        if (path_is_separator(*p)) return false;
    }
    return true;
}

Status navgraph_path(const char *name, char *buffer, u64 capacity)
{
    if (capacity > 0) buffer[0] = 0;
    if (!navgraph_name_ok(name)) return STATUS_INVALID_ARGUMENT;
    if (!path_join(buffer, capacity, "GAMEDATA", name)) return STATUS_INVALID_ARGUMENT;
    return STATUS_OK;
}
