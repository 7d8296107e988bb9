/*
 * Pads each level's fields into columns, one line per level.
 */
#include "levels_txt_writer.h"

#include <cstdio>

std::string levels_txt_write(const std::vector<DemoLevelLine> &lines)
{
    std::string out;
    char buf[256];
    for (const DemoLevelLine &l : lines) {
        // The widths only pad, so a longer field shifts the rest right.
        snprintf(buf, sizeof buf, "%-12s %-7s %5d %-3s %-12s %-7s %5d %-12s %d %d %d  %s\r\n", l.file, l.label,
                 l.number, l.kind, l.image, l.haze, l.ambient, l.navgraph, l.values[0], l.values[1], l.values[2],
                 l.title);
        out += buf;
    }
    return out;
}
