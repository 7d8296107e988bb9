// Writes a conversation's talk table: one line per row, cells separated by
// TAB, the inverse of the talk-table reader.
#pragma once

#include <string>
#include <vector>

typedef std::vector<std::string> DemoTalkRow;

// Lines end in CR LF; the last line ends too.
std::string talktable_write(const std::vector<DemoTalkRow> &rows);
