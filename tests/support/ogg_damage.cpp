/*
 * Finds and patches fields inside an Ogg Vorbis file held as bytes. The ogg_damage_ functions work
 * on a copy of the track, find a header by its tag and overwrite bytes at offsets counted from
 * there. They fix the page checksums last, because a later edit would leave its page with a stale
 * one.
 */
#include "ogg_damage.h"

#include <cstring>

// Ogg's page checksum: polynomial 0x04C11DB7, no reflection, start 0.
static u32 ogg_crc(const u8 *p, u64 n)
{
    u32 crc = 0;
    for (u64 i = 0; i < n; i++) {
        // The top bit goes first: a lone byte 0x01 starts as 0x01000000, seven shifts make it
        // 0x80000000, and the eighth yields 0x04C11DB7.
        crc ^= (u32)p[i] << 24;
        for (int b = 0; b < 8; b++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void ogg_fix_page_crcs(std::vector<u8> *ogg)
{
    u64 at = 0;
    while (at + 27 <= ogg->size() && memcmp(ogg->data() + at, "OggS", 4) == 0) {
        u8 *page = ogg->data() + at;
        u64 segments = page[26], length = 27 + segments;
        if (at + length > ogg->size()) return;
        // A page is 27 fixed bytes, a table of segment sizes and the segments: sizes 255 and 10
        // give 27 + 2 + 265 = 294.
        for (u64 i = 0; i < segments; i++) length += page[27 + i];
        if (at + length > ogg->size()) return;
        // The sum is defined with its own field zeroed, so this must come before ogg_crc.
        memset(page + 22, 0, 4);
        u32 crc = ogg_crc(page, length);
        for (int i = 0; i < 4; i++) page[22 + i] = (u8)(crc >> (8 * i));
        at += length;
    }
}

static u64 find_header(const std::vector<u8> &ogg, u8 type)
{
    const u8 tag[] = {type, 'v', 'o', 'r', 'b', 'i', 's'};
    // The 4 spare bytes keep the vendor length after a found tag readable for ogg_comment_count.
    for (u64 i = 0; i + sizeof tag + 4 <= ogg.size(); i++)
        if (memcmp(ogg.data() + i, tag, sizeof tag) == 0) return i;
    return 0;
}

u64 ogg_comment_header(const std::vector<u8> &ogg)
{
    return find_header(ogg, 3);
}

u64 ogg_setup_header(const std::vector<u8> &ogg)
{
    return find_header(ogg, 5);
}

std::vector<u8> ogg_first_pages(const std::vector<u8> &ogg, u32 pages)
{
    u64 at = 0;
    for (u32 p = 0; p < pages && at + 27 <= ogg.size(); p++) {
        u64 segments = ogg[at + 26], length = 27 + segments;
        if (at + length > ogg.size()) break;
        for (u64 i = 0; i < segments; i++) length += ogg[at + 27 + i];
        if (at + length > ogg.size()) break;
        at += length;
    }
    return std::vector<u8>(ogg.begin(), ogg.begin() + (i64)at);
}

u64 ogg_comment_count(const std::vector<u8> &ogg)
{
    u64 h = ogg_comment_header(ogg);
    u32 vendor = ogg[h + 7] | ogg[h + 8] << 8 | ogg[h + 9] << 16 | (u32)ogg[h + 10] << 24;
    return h + 11 + vendor;
}

void ogg_put_u32(std::vector<u8> *ogg, u64 at, u32 value)
{
    for (int i = 0; i < 4; i++) (*ogg)[at + i] = (u8)(value >> (8 * i));
}

std::vector<u8> ogg_damage_comment_length(const std::vector<u8> &track)
{
    std::vector<u8> ogg = track;
    u64 count = ogg_comment_count(ogg);
    ogg_put_u32(&ogg, count, 3);
    ogg_put_u32(&ogg, count + 4, 0xFF010007u);
    ogg_fix_page_crcs(&ogg);
    return ogg;
}

std::vector<u8> ogg_damage_vendor_length(const std::vector<u8> &track)
{
    std::vector<u8> ogg = track;
    ogg_put_u32(&ogg, ogg_comment_header(ogg) + 7, 1330000000u);
    ogg.resize(5900);
    // A page that now runs past the end stops the walk and keeps its old checksum.
    ogg_fix_page_crcs(&ogg);
    return ogg;
}

std::vector<u8> ogg_damage_first_codebook(const std::vector<u8> &track)
{
    std::vector<u8> ogg = track;
    // Past the type and tag (7), the codebook count (1), the first book's
    // sync (3), dimensions (2) and entries (3): its first codeword lengths.
    ogg[ogg_setup_header(ogg) + 17] ^= 0x01;
    ogg_fix_page_crcs(&ogg);
    return ogg;
}
