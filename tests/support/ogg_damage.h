// Damaged Ogg Vorbis files made from a good one, as a broken copy or a
// hostile file would be: each damage keeps every page checksum right, so it
// reaches the Vorbis decoder instead of being dropped as a torn page.
#pragma once

#include <vector>

#include "core/types.h"

// Recomputes the checksum of every whole page; a torn last page stays torn.
void ogg_fix_page_crcs(std::vector<u8> *ogg);
// Offset of the comment header's packet type byte, 0 when there is none.
u64 ogg_comment_header(const std::vector<u8> &ogg);
// Offset of the comment header's comment count, past the vendor string.
u64 ogg_comment_count(const std::vector<u8> &ogg);
// Offset of the setup header's packet type byte, 0 when there is none.
u64 ogg_setup_header(const std::vector<u8> &ogg);
// The first `pages` whole pages, a shorter stream that stops without its end.
std::vector<u8> ogg_first_pages(const std::vector<u8> &ogg, u32 pages);
void ogg_put_u32(std::vector<u8> *ogg, u64 at, u32 value);
// Three comments, the first of length 0xFF010007 (negative as an int).
std::vector<u8> ogg_damage_comment_length(const std::vector<u8> &track);
// A vendor string of 1.33 GB in a file cut to 5.9 kB.
std::vector<u8> ogg_damage_vendor_length(const std::vector<u8> &track);
// One bit flipped in the setup header's first codebook: it opens, decodes
// nothing, and the system's decoder divides by zero once it is rewound.
std::vector<u8> ogg_damage_first_codebook(const std::vector<u8> &track);
