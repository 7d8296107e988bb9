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

// The two buttons of the are-you-sure box "sure00.kvi", wherever it is
// asked: yes (action 0), then no (action 1).
constexpr i32 UI_SURE_YES = 0, UI_SURE_NO = 1;
extern const UiRegion UI_SURE_BUTTONS[2];

bool ui_region_contains(const UiRegion *region, i32 x, i32 y);
// The first region holding the point, null for none.
const UiRegion *ui_region_find(const UiRegion *regions, u32 count, i32 x, i32 y);
// Its action, -1 for none.
i32 ui_region_at(const UiRegion *regions, u32 count, i32 x, i32 y);
// The first image of a file, null when there is none or no resources.
const Image *ui_image(ResourceManager *resources, const char *name);

// The game's text in the fonts' characters, by the one table the messages
// use: typographic quotes and dashes to plain ones, the accented letters the
// fonts hold to their places, other bytes of 128 and more to '?'. Writes at
// most size - 1 bytes and a terminator; returns the length.
u32 ui_text_map(const char *text, char *out, u32 size);
// The game's text mapped so and drawn at x, y; returns the x after it.
i32 ui_text(Overlay *overlay, const Font *font, i32 x, i32 y, const char *text);
// The width the mapped text takes.
i32 ui_text_width(const Font *font, const char *text);

// The text wrapped to width and each line centred on x, from y down: "$"
// ends a line; the bytes are mapped as ui_text_map does. Returns the y of the last line drawn
// (y itself with no font). overlay null: only measured.
i32 ui_text_wrapped(Overlay *overlay, const Font *font, const char *text, i32 x, i32 y, i32 width);
