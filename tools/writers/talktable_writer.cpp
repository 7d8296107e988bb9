/*
 * Joins cells unescaped, so a TAB or line break inside one would read as a separator.
 */
#include "talktable_writer.h"

std::string talktable_write(const std::vector<DemoTalkRow> &rows)
{
    std::string out;
    for (const DemoTalkRow &row : rows) {
        for (size_t c = 0; c < row.size(); c++) {
            if (c) out += '\t';
            out += row[c];
        }
        out += "\r\n";
    }
    return out;
}
