/*
 * Searches a graph outward from one node by cheapest total cost and reads a route back from the
 * result. The cost search fills the caller's distance and previous arrays; the path search runs it
 * with the goal as stopping node, then follows previous from goal to start. Both arrays are
 * overwritten by the next search on the same buffers.
 */
#include "world/navpath.h"

#include <algorithm>
#include <functional>

static constexpr u32 NODE_BITS = 17;  // node indexes below 65536 + a spare bit
static constexpr u64 NODE_MASK = (1ull << NODE_BITS) - 1;

bool nav_path_costs(NavPathBuffers *b, const NavGraph *g, u32 from, i32 stop_at)
{
    u32 n = g->node_count;
    if (from >= n) return false;
    b->distance.assign(n, NAV_UNREACHED);
    b->previous.assign(n, -1);
    b->heap.clear();
    b->distance[from] = 0;
    // The standard heap functions put the largest entry in front; std::greater reverses that, so
    // the cheapest comes out first.
    std::greater<u64> later;
    b->heap.push_back((u64)from);
    while (!b->heap.empty()) {
        std::pop_heap(b->heap.begin(), b->heap.end(), later);
        u64 top = b->heap.back();
        b->heap.pop_back();
        u32 node = (u32)(top & NODE_MASK);
        u64 d = top >> NODE_BITS;
        if (d != b->distance[node]) continue;  // a stale entry of a node improved since
        // A popped node's distance is final, but others may still hold provisional costs after
        // this stop. A negative stop_at matches no node.
        if ((i32)node == stop_at) break;
        const NavNode *nd = &g->nodes[node];
        for (u32 k = 0; k < nd->link_count; k++) {
            u32 t = nd->links[k].target;
            if (t >= n) continue;
            u64 nd2 = d + nd->links[k].cost;
            if (nd2 < b->distance[t]) {
                b->distance[t] = nd2;
                b->previous[t] = (i32)node;
                // Cost 5 to node 3 packs as 5 * 131072 + 3 = 655363.
                b->heap.push_back(nd2 << NODE_BITS | t);
                std::push_heap(b->heap.begin(), b->heap.end(), later);
            }
        }
    }
    return true;
}

bool nav_path_find(NavPathBuffers *b, const NavGraph *g, u32 from, u32 to, u16 *path, u32 max, u32 *length,
                   u64 *cost)
{
    *length = 0;
    if (cost) *cost = 0;
    if (from >= g->node_count || to >= g->node_count) return false;
    if (from == to) return true;
    if (!nav_path_costs(b, g, from, (i32)to) || b->distance[to] == NAV_UNREACHED) return false;
    if (cost) *cost = b->distance[to];
    // The chain runs back from the goal; count it first so that the nodes
    // nearest the start are the ones kept.
    u32 count = 0;
    for (i32 v = (i32)to; v >= 0; v = b->previous[v]) count++;
    // With count 10 and max 4, only indexes 3 to 0 are written.
    u32 skip = count > max ? count - max : 0;
    u32 kept = count - skip;
    u32 i = count;
    for (i32 v = (i32)to; v >= 0; v = b->previous[v]) {
        i--;
        if (i < kept) path[i] = (u16)v;
    }
    *length = kept;
    return true;
}
