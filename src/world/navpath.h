// Shortest paths over a level's navigation graph for the monsters: Dijkstra
// with a binary heap over buffers the caller keeps and reuses from search
// to search (they grow to the graph's node count). Costs are summed in 64
// bits, so no chain of links can wrap.
#pragma once

#include <vector>

#include "core/types.h"
#include "gamedata/navgraph.h"

constexpr u64 NAV_UNREACHED = ~0ull;

struct NavPathBuffers {
    std::vector<u64> distance;
    std::vector<i32> previous;
    std::vector<u64> heap;  // (distance << 17 | node) entries, smallest first
};

// The cheapest way from `from` to `to`: false when `to` cannot be reached or
// a node is outside the graph. The path starts at `from` and ends at `to`;
// when it is longer than max nodes the first max are kept (the walker plans
// again where they end). from == to is an empty path. *cost may be null.
bool nav_path_find(NavPathBuffers *buffers, const NavGraph *graph, u32 from, u32 to, u16 *path, u32 max,
                   u32 *length, u64 *cost);
// Every node's cheapest cost from `from` (NAV_UNREACHED where none) in
// buffers->distance; false for a node outside the graph.
bool nav_path_costs(NavPathBuffers *buffers, const NavGraph *graph, u32 from, i32 stop_at);
