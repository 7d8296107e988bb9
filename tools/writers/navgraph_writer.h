// Writes a level's navigation graph file: the node count, then one record per
// node with its position, values and links, the inverse of its reader.
#pragma once

#include <vector>

#include "core/types.h"

struct DemoNavLink {
    u16 cost;
    u16 target;
};

struct DemoNavNode {
    f32 x, y, z;  // y grows downward
    u32 w;
    u32 value32;
    u16 value16;
    std::vector<DemoNavLink> links;  // at most 255
};

std::vector<u8> navgraph_write(const std::vector<DemoNavNode> &nodes);
