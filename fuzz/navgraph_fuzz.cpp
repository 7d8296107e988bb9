// Any bytes as a navigation graph: every link of an accepted graph targets a
// node of the graph.
#include "gamedata/navgraph.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(copy, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    NavGraph g;
    Status st = navgraph_parse(copy, size, &arena, &g);
    if (st == STATUS_OK) {
        if (g.node_count > NAVGRAPH_MAX_NODES || (u64)g.node_count * 41 + 4 > size) abort();
        for (u32 i = 0; i < g.node_count; i++) {
            const NavNode *n = &g.nodes[i];
            if (n->link_count && !n->links) abort();
            for (u32 k = 0; k < n->link_count; k++) {
                if (n->links[k].target >= g.node_count) abort();
            }
        }
    } else if (g.nodes || g.node_count) {
        abort();
    }
    arena_free(&arena);
    free(copy);
    return 0;
}
