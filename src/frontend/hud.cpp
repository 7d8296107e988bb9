/*
 * Draws the bar at the bottom of the play view and maps points on it to buttons. Loading fills the
 * record with borrowed pictures, and setting the face adds layers and a drawing offset. Drawing
 * then only reads that record, turning the character's values and the angle into frame numbers.
 * The hidden flag switches drawing, hit tests and the view's lower edge together. Loading wipes
 * the face, so the face has to be set after it.
 */
#include "frontend/hud.h"

#include <cstring>

#include "frontend/ui.h"

// The buttons, in the order they are tested.
static const UiRegion HUD_REGIONS[] = {
    {33, 380, 167, 479, HUD_REGION_FACE},       {229, 380, 327, 429, HUD_REGION_SPELLBOOK},
    {229, 430, 327, 479, HUD_REGION_AUTOMAP},   {330, 380, 417, 428, HUD_REGION_INVENTORY},
    {330, 430, 417, 479, HUD_REGION_OPTIONS},   {500, 380, 639, 479, HUD_REGION_COMPASS},
    {9, 455, 32, 477, HUD_REGION_HELP},
};
// Where the face is cut out, and where the eyes of the doll's layers sit.
static constexpr i32 FACE_CLIP_X = 0, FACE_CLIP_W = 149, FACE_CLIP_H = 100;
static constexpr i32 EYES_X = 70, EYES_Y = 35;
// Hidden, the gauges keep their rows but move to the left edge.
static constexpr i32 HIDDEN_HEALTH_X = 10, HIDDEN_SPELL_X = 54;
static constexpr u32 PANEL_PARTS = 5;

void hud_load(Hud *hud, ResourceManager *resources)
{
    // The hidden flag is the one field that survives a reload; the memset clears everything else.
    u8 hidden = hud->hidden;
    memset(hud, 0, sizeof *hud);
    hud->hidden = hidden;
    if (!resources) return;
    hud->panel = res_get_image_set(resources, "panel.kvi");
    hud->health_bar = ui_image(resources, "engy01.kvi");
    hud->spell_bar = ui_image(resources, "engy02.kvi");
    hud->compass = ui_image(resources, "comp00.kvi");
    hud->compass_small = ui_image(resources, "comp01.kvi");
    hud->frame = ui_image(resources, "fram00.kvi");
}

void hud_set_face(Hud *hud, const Image *const *images, i32 count, const Image *eyes)
{
    // Cleared before the early return, so a missing eyes layer leaves no face instead of the
    // previous one.
    hud->face_count = 0;
    if (!eyes || !images) return;
    if (count > (i32)HUD_FACE_LAYERS) count = HUD_FACE_LAYERS;
    for (i32 i = 0; i < count; i++) hud->face[i] = images[i];
    hud->face_count = count < 0 ? 0 : count;
    // The layers shift only left and up, until the eyes sit at (70, 35) within the face area. Eyes
    // at (100, 60) give dx 30 and dy 25, so face_x is -30 and face_y is 355.
    i32 dx = eyes->x_offset - EYES_X, dy = eyes->y_offset - EYES_Y;
    hud->face_x = -(dx > 0 ? dx : 0);
    hud->face_y = HUD_TOP - (dy > 0 ? dy : 0);
}

u32 hud_gauge_frame(i32 value, i32 maximum)
{
    if (maximum < 1) return HUD_GAUGE_FRAMES - 1;
    // Half of the maximum gives frame 16. Zero gives 32, which the clamp lowers to 31, and a value
    // above the maximum is held at 0.
    f32 f = 32.0f - (f32)value * 32.0f / (f32)maximum;
    i32 frame = (i32)f;
    return frame < 0 ? 0 : frame > (i32)HUD_GAUGE_FRAMES - 1 ? HUD_GAUGE_FRAMES - 1 : (u32)frame;
}

// The mask also wraps negative angles into 0..2047, so the result stays within 0..36; a quarter
// turn, 512, gives 9.
u32 hud_compass_frame(i32 compass) { return (u32)((compass & 2047) * 5 / 284); }

// An image at a frame with its left edge moved to x, its own row kept.
static void draw_at_left(Overlay *o, const Image *image, u32 frame, i32 x)
{
    if (image) overlay_draw_image_frame(o, image, frame, x - image->x_offset, 0);
}

void hud_draw(const Hud *hud, Overlay *o, const Character *c, i32 compass)
{
    u32 health_frame = c ? hud_gauge_frame(c->health, c->health_max) : HUD_GAUGE_FRAMES - 1;
    u32 spell_frame = c ? hud_gauge_frame(c->spell_points, c->spell_points_max) : HUD_GAUGE_FRAMES - 1;
    u32 compass_frame = hud_compass_frame(compass);
    if (hud->hidden) {
        draw_at_left(o, hud->health_bar, health_frame, HIDDEN_HEALTH_X);
        draw_at_left(o, hud->spell_bar, spell_frame, HIDDEN_SPELL_X);
        if (hud->compass_small) overlay_draw_image_frame(o, hud->compass_small, compass_frame, 0, 0);
        return;
    }
    if (hud->face_count > 0) {
        overlay_set_clip(o, FACE_CLIP_X, HUD_TOP, FACE_CLIP_W, FACE_CLIP_H);
        for (i32 i = 0; i < hud->face_count; i++)
            if (hud->face[i]) overlay_draw_image(o, hud->face[i], hud->face_x, hud->face_y);
        // Back to the whole overlay, or the panel and gauges drawn next would be cut to the face
        // area.
        overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
        overlay_draw_image(o, hud->frame, 0, 0);
    }
    // Image 0 is skipped, so parts 1 to 5 need at least six images in the set.
    if (hud->panel && hud->panel->count > PANEL_PARTS)
        for (u32 i = 1; i <= PANEL_PARTS; i++) overlay_draw_image(o, &hud->panel->images[i], 0, 0);
    if (hud->health_bar) overlay_draw_image_frame(o, hud->health_bar, health_frame, 0, 0);
    if (hud->spell_bar) overlay_draw_image_frame(o, hud->spell_bar, spell_frame, 0, 0);
    if (hud->compass) overlay_draw_image_frame(o, hud->compass, compass_frame, 0, 0);
}

HudRegion hud_region(const Hud *hud, i32 x, i32 y)
{
    if (hud->hidden) return HUD_REGION_NONE;
    return (HudRegion)ui_region_at(HUD_REGIONS, sizeof HUD_REGIONS / sizeof HUD_REGIONS[0], x, y);
}

bool hud_contains(const Hud *hud, i32 x, i32 y)
{
    (void)x;
    // The bar spans the full width, so x does not matter, and points between the buttons count
    // too.
    return !hud->hidden && y >= HUD_TOP;
}

i32 hud_top(const Hud *hud) { return hud->hidden ? HUD_TOP_HIDDEN : HUD_TOP; }
