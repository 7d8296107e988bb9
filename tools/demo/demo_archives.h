// The demo installation's archives, made from one list of entries: each
// entry names its archive, its name (or number, in the sound bank), its
// bytes and whether it is stored LZSS-compressed. Parts of the generator
// that put content into archives give a function returning their entries
// and list it in demo_archive_contents() in demo_archives.cpp.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "demo.h"

struct DemoArchiveFile {
    std::string archive;  // "3D.KVA", "KVI.KVA", "KV6.KVA", "TXT.KVA", "FLC.KVA", "WAVES.KVA", "VANTH.SND"
    std::string name;     // named archives: at most 12 characters
    u16 number;           // the numbered sound bank
    std::vector<u8> bytes;
    bool compressed;
};

// Every entry of the demo's archives, in the order they are stored.
std::vector<DemoArchiveFile> demo_archive_contents();
std::vector<DemoArchiveFile> demo_talking_head_entries();  // demo_videos.cpp: FLC.KVA's talking heads
std::vector<DemoArchiveFile> demo_talk_entries();  // demo_texts.cpp: the conversations' talk tables
std::vector<DemoArchiveFile> demo_world_entries();  // demo_world.cpp: levels, models and textures
std::vector<DemoArchiveFile> demo_item_entries();  // demo_items.cpp: the title picture and the weapons in hand
std::vector<DemoArchiveFile> demo_inventory_entries();  // demo_inventory.cpp: item models, the doll, the inventory
std::vector<DemoArchiveFile> demo_sound_entries();  // demo_sounds.cpp: sound effects and voice lines
std::vector<DemoArchiveFile> demo_screen_entries();  // demo_screens.cpp: the in-game pages' pictures
std::vector<DemoArchiveFile> demo_creation_entries();  // demo_creation.cpp: creation screens and faces
std::vector<DemoArchiveFile> demo_creature_entries();  // demo_creatures.cpp: the walking creatures' sprites
// Writes every archive of the installation (each even when empty) with the
// listed entries in list order; an entry for an unknown archive fails the run.
void demo_write_archive_set(DemoOutput *out, const std::vector<DemoArchiveFile> &files);
