// The demo's world of levels, models and textures (demo_world.cpp): the
// archive entries it contributes and the files it puts beside the archives.
#pragma once

#include "demo.h"

// The loose model that replaces its archive entry, and the reference
// pictures of a raw and a row-encoded texture (REFERENCE/*.kvi, *.png).
void demo_write_world_loose(DemoOutput *out);
