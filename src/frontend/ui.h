// Helpers that several screens share: hit regions in the 640x480 layout and
// images by name.
#pragma once

#include "core/types.h"
#include "gamedata/kvi.h"
#include "gamedata/resources.h"
#include "render/overlay.h"

// An inclusive box of the 640x480 layout and the one action it stands for.
struct UiRegion {
    i32 x0, y0, x1, y1;
    i32 action;
};

bool ui_region_contains(const UiRegion *region, i32 x, i32 y);
// The first region holding the point, null for none.
const UiRegion *ui_region_find(const UiRegion *regions, u32 count, i32 x, i32 y);
// Its action, -1 for none.
i32 ui_region_at(const UiRegion *regions, u32 count, i32 x, i32 y);
// The first image of a file, null when there is none or no resources.
const Image *ui_image(ResourceManager *resources, const char *name);

// The text wrapped to width and each line centred on x, from y down: "$"
// ends a line, the game's quotes and dashes are mapped to the font's, other
// bytes of 128 and more show as '?'. Returns the y of the last line drawn
// (y itself with no font). overlay null: only measured.
i32 ui_text_wrapped(Overlay *overlay, const Font *font, const char *text, i32 x, i32 y, i32 width);
