// The demo's talking heads: every speaker with a conversation in TXT.KVA
// has a talking and a waiting head in FLC.KVA, under the two letters the
// dialogue screen looks them up by, and each shows a lit face where the
// dialogue's frame shows the picture.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "demo_fixture.h"
#include "gamedata/kva.h"
#include "video/flc.h"

// The brightest and the darkest grey of the first frame inside the face's
// part of the picture (its left half, where the frame's hole is).
static void face_range(const u8 *data, u64 size, Arena *arena, i32 *lo, i32 *hi)
{
    *lo = 255;
    *hi = 0;
    FlcHeader header;
    ASSERT_EQ(flc_open(data, size, &header), STATUS_OK);
    FlcDecoder decoder;
    ASSERT_EQ(flc_init(&decoder, &header, arena), STATUS_OK);
    u8 end = 0;
    ASSERT_EQ(flc_next_frame(&decoder, &end), STATUS_OK);
    ASSERT_FALSE(end);
    for (u32 y = 0; y < header.height; y++)
        for (u32 x = 0; x < header.width / 2; x++) {
            const u8 *rgb = &decoder.palette[3 * decoder.pixels[y * header.width + x]];
            i32 grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
            if (grey < *lo) *lo = grey;
            if (grey > *hi) *hi = grey;
        }
}

TEST(DemoVideos, EverySpeakerHasATalkingAndAWaitingHead)
{
    DemoGame demo;
    ASSERT_NO_FATAL_FAILURE(demo.load());
    KvaArchive *txt = nullptr, *flc = nullptr;
    ASSERT_EQ(kva_open_path(&demo.vfs, "GAMEDATA/TXT.KVA", &txt), STATUS_OK);
    ASSERT_EQ(kva_open_path(&demo.vfs, "GAMEDATA/FLC.KVA", &flc), STATUS_OK);
    // A conversation is a control table "<speaker>T.txt" beside its texts.
    std::set<std::string> speakers;
    for (u32 i = 0; i < txt->entry_count; i++) {
        std::string name = txt->entries[i].name;
        if (name.size() > 5 && toupper((unsigned char)name[name.size() - 5]) == 'T' &&
            name.compare(name.size() - 4, 4, ".txt") == 0)
            speakers.insert(name.substr(0, name.size() - 5));
    }
    ASSERT_GE(speakers.size(), 2u) << "the keeper and the Skelk talk";
    for (const std::string &speaker : speakers) {
        std::string prefix = speaker.substr(0, 2);
        for (char &c : prefix) c = (char)toupper((unsigned char)c);
        for (const char *kind : {"TALK", "WAIT"}) {
            std::string file = prefix + kind + "00.FLC";
            const KvaEntry *entry = kva_find_name(flc, file.c_str());
            ASSERT_NE(entry, nullptr) << speaker << " has no " << file;
            u8 *bytes = nullptr;
            u64 length = 0;
            ASSERT_EQ(kva_read(flc, entry, &demo.arena, &bytes, &length), STATUS_OK);
            i32 lo = 0, hi = 0;
            ASSERT_NO_FATAL_FAILURE(face_range(bytes, length, &demo.arena, &lo, &hi));
            EXPECT_GE(hi, 150) << file << ": a lit face, not a dark picture";
            EXPECT_GE(hi - lo, 100) << file << ": a face with features";
        }
    }
    kva_close(txt);
    kva_close(flc);
}
