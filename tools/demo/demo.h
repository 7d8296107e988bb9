// The demo installation generator's shared pieces: where files go, and one
// function per part of the installation, each in its own file beside this one.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoOutput {
    std::string root;  // the installation folder being written
    bool ok;           // cleared by the first failure; the run then fails
};

// Writes bytes to a path relative to the installation folder (folders made
// as needed). A failure is reported on standard error and clears out->ok.
void demo_write(DemoOutput *out, const std::string &relative, const void *data, u64 size);
void demo_write(DemoOutput *out, const std::string &relative, const std::vector<u8> &bytes);
void demo_write(DemoOutput *out, const std::string &relative, const std::string &text);

// Labels in the fonts' alphabet painted into a picture's palette indices
// (demo_texts.cpp); the width a label takes.
void demo_paint_text(std::vector<u8> &pixels, int width, int height, int x, int y, const std::string &text, int scale,
                     u8 index);
int demo_text_width(const std::string &text, int scale);

// The 119-byte record of the demo's spell index (0..30), as GAME.EXE holds it.
std::vector<u8> demo_spell_record(u32 index);

// The weapon-in-hand model files GAME.EXE names (demo_game_exe.cpp).
std::vector<std::string> demo_hand_models();
// The items' own models (what lies on the floor and turns in the inventory).
std::vector<std::string> demo_item_models();

// The parts of the installation.
void demo_write_game_exe(DemoOutput *out);
void demo_write_levels(DemoOutput *out);
void demo_write_archives(DemoOutput *out);
void demo_write_texts(DemoOutput *out);
void demo_write_sounds(DemoOutput *out);  // the music tracks
void demo_write_videos(DemoOutput *out);  // the Smacker videos
void demo_write_render_levels(DemoOutput *out);  // the open-air level of the 3-D view
void demo_write_classes(DemoOutput *out);  // the game's own class files in GAMEDATA
void demo_write_cd_image(DemoOutput *out);  // last: the image form of all written before it
