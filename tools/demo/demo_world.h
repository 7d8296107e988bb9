// The demo's world of levels, models and textures (demo_world.cpp): the
// archive entries it contributes and the files it puts beside the archives.
#pragma once

#include "demo.h"
#include "kv6_writer.h"
#include "model3d_writer.h"

// A box centred on x and z, standing on y = 0, faces outward, one texture
// on every face; sizes in game units.
DemoModel demo_box_model(i32 sx, i32 sy, i32 sz, const char *texture);

// A door into another level (its name without ".kv6") at an arrival
// point (-1 the level's start): Use leads through it.
std::vector<DemoKv6Logic> demo_level_door(const char *level, i32 arrival);

// The loose model that replaces its archive entry, and the reference
// pictures of a raw and a row-encoded texture (REFERENCE/*.kvi, *.png).
void demo_write_world_loose(DemoOutput *out);
