// The HUD: the bar along the bottom of the play overlay with the
// character's face, the health and spell-point gauges, the compass and the
// buttons that open the pages. Hidden, only the gauges and a small compass
// stay. One record, owned by the game record; its pictures belong to the
// resource manager.
#pragma once

#include "core/types.h"
#include "gamedata/kvi.h"
#include "gamedata/resources.h"
#include "render/overlay.h"
#include "world/character.h"

constexpr u32 HUD_FACE_LAYERS = 32;
constexpr i32 HUD_TOP = 380;
constexpr i32 HUD_TOP_HIDDEN = 479;
constexpr u32 HUD_GAUGE_FRAMES = 32;

enum HudRegion : i32 {
    HUD_REGION_NONE = -1,
    HUD_REGION_FACE = 0,
    HUD_REGION_SPELLBOOK = 1,
    HUD_REGION_INVENTORY = 2,
    HUD_REGION_AUTOMAP = 3,
    HUD_REGION_OPTIONS = 4,
    HUD_REGION_COMPASS = 5,
    HUD_REGION_HELP = 6,
};

struct Hud {
    const ImageSet *panel;
    const Image *health_bar;
    const Image *spell_bar;
    const Image *compass;
    const Image *compass_small;
    const Image *face[HUD_FACE_LAYERS];
    const Image *frame;
    i32 face_count;
    i32 face_x, face_y;
    u8 hidden;
};

// The pictures by name; a missing one stays null and is not drawn.
void hud_load(Hud *hud, ResourceManager *resources);
// The face's layers, bottom first; without the eyes layer the face is empty.
void hud_set_face(Hud *hud, const Image *const *images, i32 count, const Image *eyes);
// compass in angle units (2048 a turn; only the low 11 bits count).
// Without a character both gauges show empty.
void hud_draw(const Hud *hud, Overlay *overlay, const Character *character, i32 compass);
HudRegion hud_region(const Hud *hud, i32 x, i32 y);
// Whether a layout point lies on the shown HUD.
bool hud_contains(const Hud *hud, i32 x, i32 y);
// The first line below the 3-D view area.
i32 hud_top(const Hud *hud);
// The gauge frame for a value of a maximum (0 full, 31 empty), and the
// compass frame of an angle.
u32 hud_gauge_frame(i32 value, i32 maximum);
u32 hud_compass_frame(i32 compass);
