/*
 * Appends the node count and then the nodes in order, each as a fixed part followed by its links,
 * all little-endian.
 */
#include "navgraph_writer.h"

#include <cstring>

static void put_u16(std::vector<u8> &out, u32 v)
{
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
}

static void put_u32(std::vector<u8> &out, u32 v)
{
    for (int i = 0; i < 4; i++) out.push_back((u8)(v >> (8 * i)));
}

static void put_f32(std::vector<u8> &out, f32 f)
{
    u32 bits;
    memcpy(&bits, &f, sizeof bits);
    put_u32(out, bits);
}

std::vector<u8> navgraph_write(const std::vector<DemoNavNode> &nodes)
{
    std::vector<u8> out;
    put_u32(out, (u32)nodes.size());
    for (const DemoNavNode &n : nodes) {
        // The size leaves out its own four bytes: the fixed part is 37 and a link 4, so two links
        // give 45. It must change with the fields below.
        put_u32(out, 37 + 4 * (u32)n.links.size());
        put_u32(out, 0);  // eight bytes the reader passes over
        put_u32(out, 0);
        put_f32(out, n.x);
        put_f32(out, n.y);
        put_f32(out, n.z);
        put_u32(out, n.w);
        put_u32(out, 0);
        put_u32(out, n.value32);
        put_u16(out, n.value16);
        put_u16(out, 0);
        out.push_back((u8)n.links.size());
        for (const DemoNavLink &l : n.links) {
            put_u16(out, l.cost);
            put_u16(out, l.target);
        }
    }
    return out;
}
