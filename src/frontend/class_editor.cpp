// The character sheet of creation, which is the class editor for a new
// class: page 0 the attributes, health, magery, limits and class skills;
// page 1 the specials, weapon bans, element affinities and spells; page 2
// the starting kit. A class from the list is shown the same way but cannot
// be changed.
#include <cstdio>
#include <cstring>

#include "frontend/creation.h"
#include "frontend/ui.h"

enum EditorAction : i32 {
    ED_BACK,
    ED_PAGE,
    ED_SAVE,
    ED_DONE,
    ED_NAME,
    ED_ATTR_DOWN = 100,  // + attribute 0..7, then 8 health, 9 magery, 10 armour, 11 material
    ED_ATTR_UP = 120,
    ED_SLOT = 200,       // + slot 0..11: the slot's skill (next with the left button, previous with the right)
    ED_SLOT_DOWN = 220,
    ED_SLOT_UP = 240,
    ED_SPECIAL = 300,    // + type 0..8
    ED_BAN = 320,        // + bit number 0..4
    ED_ELEMENT = 400,    // + set x 5 + element 0..4
    ED_SPELL = 500,      // + spell index 0..30
    ED_KIT = 600,        // + list x 40 + entry
};

static constexpr u32 ROWS = 12;  // attributes, health, magery, armour, material
static constexpr i32 ROW_Y = 70, ROW_H = 26, SLOT_Y = 70, SLOT_H = 24;
static constexpr i32 SPECIAL_Y = 60, SPECIAL_H = 22, BAN_Y = 280, ELEMENT_X = 300, ELEMENT_W = 60;
static constexpr i32 SPELL_X = 300, SPELL_Y = 180, SPELL_W = 170, SPELL_H = 14, SPELL_ROWS = 16;
// 33 rows of 11 fit above the buttons: the first list's weapons, arrows,
// armour pieces and ten potions need 32.
static constexpr i32 KIT_Y = 60, KIT_H = 11, KIT_ROWS = 33, KIT_W = 205;
// The candidate pointed at turns in the frame right of the two lists; its
// description stands under the frame.
static constexpr UiRegion KIT_PREVIEW = {440, 60, 619, 239, -1};
static constexpr i32 DESCRIPTION_Y = 248;
// The sheet's frames and markers: the border of the item preview, the mark
// of a chosen special, ban or element, the plate that says a listed class
// is fixed, and the box that asks before a changed class is thrown away.
static const char BORDER_PICTURE[] = "brdr02.kvi";
static const char CHOICE_PICTURE[] = "dlct00.kvi";
static const char EXISTING_PICTURE[] = "exist0.kvi";
static const char SURE_PICTURE[] = "sure00.kvi";
// Font 1 brings its own shadow, so its letters read over any part of the
// screens' pictures; the dark ink of font 3 vanishes on a dark one.
static constexpr u32 TEXT_FONT = 1;
static constexpr u32 MARK_COLOUR = 0xE0C040FF, CHOSEN_COLOUR = 0x40306CFF, FRAME_COLOUR = 0xC8A050FF;
static const char SCHOOL_LETTERS[] = "ARDMTIP";
static const char *const MAGERY_TEXT[CLASS_MAGERY_LEVELS] = {"1 x INT", "1.5 x INT", "2 x INT", "3 x INT"};
static const char *const PAGE_BACKGROUNDS[3] = {"char09.kvi", "char10.kvi", "char11.kvi"};
static const char *const ROW_LABELS[4] = {"Health", "Magery", "Armour", "Material"};

static const UiRegion COMMON_REGIONS[] = {{20, 430, 139, 465, ED_BACK},
                                          {180, 430, 299, 465, ED_PAGE},
                                          {340, 430, 459, 465, ED_SAVE},
                                          {500, 430, 619, 465, ED_DONE},
                                          {100, 20, 339, 43, ED_NAME}};

// The regions of a page, built once from the row layout.
struct PageRegions {
    UiRegion r[128];
    u32 n;
};

static PageRegions page_regions(i32 page)
{
    PageRegions p{};
    auto add = [&](i32 x0, i32 y0, i32 x1, i32 y1, i32 a) { p.r[p.n++] = UiRegion{x0, y0, x1, y1, a}; };
    if (page == 0) {
        for (u32 i = 0; i < ROWS; i++) {
            i32 y = ROW_Y + ROW_H * (i32)i;
            add(200, y, 219, y + 19, ED_ATTR_DOWN + (i32)i);
            add(225, y, 244, y + 19, ED_ATTR_UP + (i32)i);
        }
        for (u32 k = 0; k < CLASS_SKILL_SLOTS; k++) {
            i32 y = SLOT_Y + SLOT_H * (i32)k;
            add(300, y, 529, y + 19, ED_SLOT + (i32)k);
            add(540, y, 559, y + 19, ED_SLOT_DOWN + (i32)k);
            add(565, y, 584, y + 19, ED_SLOT_UP + (i32)k);
        }
    } else if (page == 1) {
        for (u32 t = 0; t < CLASS_SPECIALS; t++) {
            i32 y = SPECIAL_Y + SPECIAL_H * (i32)t;
            add(40, y, 259, y + 17, ED_SPECIAL + (i32)t);
        }
        for (u32 b = 0; b < 5; b++) {
            i32 y = BAN_Y + SPECIAL_H * (i32)b;
            add(40, y, 259, y + 17, ED_BAN + (i32)b);
        }
        for (u32 set = 0; set < 4; set++)
            for (u32 el = 0; el < 5; el++) {
                i32 x = ELEMENT_X + ELEMENT_W * (i32)set, y = SPECIAL_Y + SPECIAL_H * (i32)el;
                add(x, y, x + 49, y + 17, ED_ELEMENT + (i32)(set * 5 + el));
            }
        for (u32 n = 0; n < GX_SPELLS; n++) {
            i32 x = SPELL_X + SPELL_W * (i32)(n / SPELL_ROWS), y = SPELL_Y + SPELL_H * (i32)(n % SPELL_ROWS);
            add(x, y, x + SPELL_W - 11, y + SPELL_H - 2, ED_SPELL + (i32)n);
        }
    }
    return p;
}

// The row of a kit candidate, as drawn: chosen ones are filled over it.
static UiRegion kit_row(u32 list, u32 entry)
{
    i32 x = 20 + KIT_W * (i32)list, y = KIT_Y + KIT_H * (i32)entry;
    return UiRegion{x, y, x + KIT_W - 11, y + KIT_H - 2, ED_KIT + (i32)(list * CLASS_KIT_CANDIDATES + entry)};
}

// The region under the point, its action -1 for none. A kit row counts
// only where a candidate is listed.
static UiRegion region_at(const FrontendState *s, i32 x, i32 y)
{
    const UiRegion *r = ui_region_find(COMMON_REGIONS, sizeof COMMON_REGIONS / sizeof COMMON_REGIONS[0], x, y);
    if (r) return *r;
    if (s->sheet_page == 2) {
        i32 list = x >= 20 && x < 20 + KIT_W ? 0 : x >= 20 + KIT_W && x < 20 + 2 * KIT_W ? 1 : -1;
        i32 entry = (y - KIT_Y) / KIT_H;
        if (list >= 0 && y >= KIT_Y && entry < KIT_ROWS && (u32)entry < s->kit.count[list]) {
            UiRegion row = kit_row((u32)list, (u32)entry);
            if (ui_region_contains(&row, x, y)) return row;
        }
        return UiRegion{0, 0, -1, -1, -1};
    }
    PageRegions p = page_regions(s->sheet_page);
    r = ui_region_find(p.r, p.n, x, y);
    return r ? *r : UiRegion{0, 0, -1, -1, -1};
}

static i32 action_at(const FrontendState *s, i32 x, i32 y)
{
    return region_at(s, x, y).action;
}

bool class_sheet_hover(FrontendState *s, i32 x, i32 y, UiRegion *box)
{
    if (s->confirm_leave) {
        const UiRegion *r = ui_region_find(UI_SURE_BUTTONS, 2, x, y);
        if (r) *box = *r;
        return r != nullptr;
    }
    *box = region_at(s, x, y);
    i32 kit = box->action - ED_KIT;
    if (kit >= 0 && kit < (i32)(CLASS_KIT_LISTS * CLASS_KIT_CANDIDATES)) s->kit_pointed = kit;
    return box->action >= 0;
}

bool class_sheet_preview_item(const FrontendState *s, ItemDesc *item, UiRegion *box)
{
    if (s->sheet_page != 2 || s->kit_pointed < 0) return false;
    u32 list = (u32)s->kit_pointed / CLASS_KIT_CANDIDATES, entry = (u32)s->kit_pointed % CLASS_KIT_CANDIDATES;
    if (list >= CLASS_KIT_LISTS || entry >= s->kit.count[list]) return false;
    *item = s->kit.entries[list][entry];
    *box = KIT_PREVIEW;
    return true;
}

const char *class_sheet_background(const FrontendState *s)
{
    return PAGE_BACKGROUNDS[s->sheet_page >= 0 && s->sheet_page < 3 ? s->sheet_page : 0];
}

// A new class's candidate kit, drawn from the item tables: every weapon,
// arrows, the armour pieces and ten potions in the first list, where a
// potion costs its own small price; magic items, one body armour and
// trinkets in the second.
static void kit_draw_candidates(ClassKit *kit, const FrontendContext *ctx)
{
    memset(kit, 0, sizeof *kit);
    if (!ctx->catalog || !ctx->catalog->tables || !ctx->rng) return;
    auto add = [&](u32 list, u32 base, i32 magic) {
        if (kit->count[list] >= CLASS_KIT_CANDIDATES) return;
        ItemDesc *d = &kit->entries[list][kit->count[list]++];
        item_make(ctx->catalog, base, 1, 0, ctx->rng, d);
        d->magic = magic;
    };
    for (u32 b = 0; b <= ITEM_BASE_LAST_WEAPON; b++) add(0, b, 0);
    add(0, ITEM_BASE_ARROWS, 0);
    for (u32 b = ITEM_BASE_ARMOUR_FIRST; b <= ITEM_BASE_ARMOUR_LAST; b++) add(0, b, 0);
    for (u32 i = 0; i < 10; i++) {
        add(0, ITEM_BASE_NUMBERED, 0);
        kit->entries[0][kit->count[0] - 1].number = (i32)(rng_next(ctx->rng) % 40 + 1);
    }
    for (u32 i = 0; i < 5; i++) add(1, ITEM_BASE_MAGIC, 0);
    add(1, 16 + rng_next(ctx->rng) % 3, 0);
    const MagicItemDefs *general = ctx->catalog->magic_general;
    for (u32 i = 0; general && general->count && i < 12; i++) {
        const MagicItemDef *def = &general->defs[rng_next(ctx->rng) % general->count];
        add(1, def->item >= 0 && def->item < (i32)GX_ITEM_TYPES ? (u32)def->item : ITEM_BASE_MAGIC, def->id);
    }
}

void class_sheet_open_new(FrontendState *s, const FrontendContext *ctx)
{
    classdef_init(&s->class_def);
    kit_draw_candidates(&s->kit, ctx);
    s->class_editable = 1;
    s->class_from_gamedata = 0;
    s->class_changed = 0;
    s->confirm_leave = 0;
    s->sheet_page = 0;
    s->typing_class_name = 1;  // a new class starts with its name
    s->kit_pointed = -1;
    s->screen = FRONTEND_SHEET;
}

Status class_sheet_open_selected(FrontendState *s, const FrontendContext *ctx)
{
    const ClassListEntry *entry = &s->classes[s->class_selected];
    ClassDefinition c;
    Status st = class_list_read(ctx, entry, &c);
    if (st != STATUS_OK) return st;
    s->class_def = c;
    classdef_kit_from_items(&s->class_def, &s->kit);
    s->class_editable = 0;
    s->class_from_gamedata = entry->from_gamedata;
    s->class_changed = 0;
    s->confirm_leave = 0;
    s->sheet_page = 0;
    s->typing_class_name = 0;
    s->kit_pointed = -1;
    s->screen = FRONTEND_SHEET;
    return STATUS_OK;
}

// The next (or previous) offerable skill for a slot that no slot holds.
static ClassResult slot_cycle(FrontendState *s, u32 slot, i32 direction)
{
    ClassDefinition *c = &s->class_def;
    i32 from = c->class_skills[slot] < OLD_SKILLS ? c->class_skills[slot] : (direction > 0 ? -1 : (i32)OLD_SKILLS);
    for (u32 step = 1; step <= OLD_SKILLS; step++) {
        i32 skill = ((from + direction * (i32)step) % (i32)OLD_SKILLS + (i32)OLD_SKILLS) % (i32)OLD_SKILLS;
        if (classdef_class_skill_choose(c, slot, (u32)skill) == CLASS_DONE) return CLASS_DONE;
    }
    return CLASS_AT_LIMIT;
}

static ClassResult row_step(ClassDefinition *c, u32 row, i32 direction)
{
    if (row < OLD_ATTRIBUTES) return classdef_attribute_step(c, row, direction);
    switch (row) {
    case 8:
        return classdef_health_step(c, direction);
    case 9:
        return classdef_magery_step(c, direction);
    case 10:
        return classdef_armour_step(c, direction);
    default:
        return classdef_material_step(c, direction);
    }
}

static void report(const FrontendContext *ctx, const ClassDefinition *c, ClassResult r, u32 skill)
{
    i32 message = classdef_result_message(r);
    if (message) frontend_post_message_number(ctx, message, skill < OLD_SKILLS ? (i32)SKILL_GOVERNOR[skill] : 0);
    (void)c;
}

// One change of the class by the control under the click.
static void edit(FrontendState *s, const FrontendContext *ctx, i32 a, bool right_button)
{
    ClassDefinition *c = &s->class_def;
    ClassResult r = CLASS_AT_LIMIT;
    u32 skill = OLD_SKILLS;
    if (a >= ED_ATTR_DOWN && a < ED_ATTR_DOWN + (i32)ROWS) {
        r = row_step(c, (u32)(a - ED_ATTR_DOWN), -1);
    } else if (a >= ED_ATTR_UP && a < ED_ATTR_UP + (i32)ROWS) {
        r = row_step(c, (u32)(a - ED_ATTR_UP), +1);
    } else if (a >= ED_SLOT && a < ED_SLOT + (i32)CLASS_SKILL_SLOTS) {
        r = slot_cycle(s, (u32)(a - ED_SLOT), right_button ? -1 : 1);
    } else if (a >= ED_SLOT_DOWN && a < ED_SLOT_DOWN + (i32)CLASS_SKILL_SLOTS) {
        r = classdef_class_skill_step(c, (u32)(a - ED_SLOT_DOWN), -1);
    } else if (a >= ED_SLOT_UP && a < ED_SLOT_UP + (i32)CLASS_SKILL_SLOTS) {
        skill = c->class_skills[a - ED_SLOT_UP];
        r = classdef_class_skill_step(c, (u32)(a - ED_SLOT_UP), +1);
    } else if (a >= ED_SPECIAL && a < ED_SPECIAL + (i32)CLASS_SPECIALS) {
        r = classdef_special_toggle(c, (u32)(a - ED_SPECIAL));
    } else if (a >= ED_BAN && a < ED_BAN + 5) {
        r = classdef_weapon_ban_toggle(c, (u8)(1 << (a - ED_BAN)));
    } else if (a >= ED_ELEMENT && a < ED_ELEMENT + 20) {
        i32 k = a - ED_ELEMENT;
        r = classdef_element_toggle(c, (ClassElementSet)(k / 5), (u8)(1 << (k % 5)));
    } else if (a >= ED_SPELL && a < ED_SPELL + (i32)GX_SPELLS && ctx->spells) {
        const SpellRecord *spell = &ctx->spells[a - ED_SPELL];
        r = CLASS_AT_LIMIT;
        for (u32 i = 0; i < c->spell_count; i++)
            if (c->spells[i].number == spell->number) r = classdef_spell_remove(c, i);
        if (r != CLASS_DONE) r = classdef_spell_add(c, spell);
    } else if (a >= ED_KIT && a < ED_KIT + (i32)(CLASS_KIT_LISTS * CLASS_KIT_CANDIDATES)) {
        i32 k = a - ED_KIT;
        r = classdef_kit_toggle(c, &s->kit, (u32)k / CLASS_KIT_CANDIDATES, (u32)k % CLASS_KIT_CANDIDATES);
        if (r == CLASS_AT_LIMIT) frontend_post(ctx, "The kit holds at most %u items.", CLASS_MAX_ITEMS);
    }
    if (r == CLASS_DONE) s->class_changed = 1;
    report(ctx, c, r, skill);
}

// Why the class cannot be played or saved yet; 0 when it can.
static bool class_ready(const FrontendState *s, const FrontendContext *ctx)
{
    switch (classdef_check(&s->class_def)) {
    case 1:
        frontend_post(ctx, "The class needs a name.");
        return false;
    case 2:
        frontend_post(ctx, "Every class skill needs a skill.");
        return false;
    case 3:
        report(ctx, &s->class_def, CLASS_NO_POINTS, OLD_SKILLS);
        return false;
    default:
        return true;
    }
}

static void type_name(FrontendState *s, const SDL_Event *e)
{
    char *name = s->class_def.name;
    u64 n = strlen(name), before = n;
    if (e->type == SDL_EVENT_TEXT_INPUT) {
        for (const char *p = e->text.text; p && *p; p++)
            if ((u8)*p >= 32 && (u8)*p < 127 && n + 1 < CLASS_NAME_SIZE) name[n++] = *p;
        name[n] = 0;
        if (n != before) s->class_changed = 1;
    } else if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        if (e->key.key == SDLK_BACKSPACE && n) name[n - 1] = 0, s->class_changed = 1;
        if (e->key.key == SDLK_RETURN || e->key.key == SDLK_KP_ENTER || e->key.key == SDLK_ESCAPE)
            s->typing_class_name = 0;
    }
}

static void leave(FrontendState *s)
{
    s->confirm_leave = 0;
    s->screen = s->class_editable ? FRONTEND_CLASS_CHOICE : FRONTEND_CLASS_LIST;
}

// Back throws a changed new class away only when the player says so.
static void back(FrontendState *s, const FrontendContext *ctx)
{
    if (!s->class_editable || !s->class_changed) {
        leave(s);
        return;
    }
    s->confirm_leave = 1;
    frontend_post(ctx, "The class is not saved. Leave it?");
}

// While the box asks, only its answer counts: yes (Y or Return) leaves, no
// (N or Escape) stays with the class, as the options page's question takes
// its keys.
static void confirm_event(FrontendState *s, const SDL_Event *e, i32 x, i32 y)
{
    i32 a = -1;
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        SDL_Keycode k = e->key.key;
        if (k == SDLK_Y || k == SDLK_RETURN || k == SDLK_KP_ENTER) a = UI_SURE_YES;
        if (k == SDLK_N || k == SDLK_ESCAPE) a = UI_SURE_NO;
    } else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_LEFT) {
        a = ui_region_at(UI_SURE_BUTTONS, 2, x, y);
    }
    if (a == UI_SURE_YES) leave(s);
    if (a == UI_SURE_NO) s->confirm_leave = 0;
}

// A listed class is fixed: its controls answer so instead of changing it.
static void refuse_fixed(const FrontendContext *ctx)
{
    frontend_post(ctx, "A listed class can't be changed: make a new class for that.");
}

FrontendResult class_sheet_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    if (s->confirm_leave) {
        confirm_event(s, e, x, y);
        return FRONTEND_NONE;
    }
    if (s->typing_class_name && (e->type == SDL_EVENT_TEXT_INPUT || e->type == SDL_EVENT_KEY_DOWN)) {
        type_name(s, e);
        return FRONTEND_NONE;
    }
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat && e->key.key == SDLK_ESCAPE) {
        back(s, ctx);
        return FRONTEND_NONE;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN) return FRONTEND_NONE;
    bool right = e->button.button == SDL_BUTTON_RIGHT;
    if (e->button.button != SDL_BUTTON_LEFT && !right) return FRONTEND_NONE;
    i32 a = action_at(s, x, y);
    s->typing_class_name = 0;
    switch (a) {
    case ED_BACK:
        back(s, ctx);
        return FRONTEND_NONE;
    case ED_PAGE:
        s->sheet_page = (s->sheet_page + 1) % 3;
        s->kit_pointed = -1;
        return FRONTEND_NONE;
    case ED_SAVE:
        if (!s->class_editable) frontend_post(ctx, "The class can't be saved here.");
        else if (class_ready(s, ctx) && class_save(s, ctx) >= 0) s->class_changed = 0;
        return FRONTEND_NONE;
    case ED_DONE:
        return !s->class_editable || class_ready(s, ctx) ? FRONTEND_DONE : FRONTEND_NONE;
    case ED_NAME:
        s->typing_class_name = s->class_editable;
        if (!s->class_editable) refuse_fixed(ctx);
        return FRONTEND_NONE;
    default:
        if (a >= 0 && s->class_editable) edit(s, ctx, a, right);
        else if (a >= 0) refuse_fixed(ctx);
        return FRONTEND_NONE;
    }
}

static const char *stat_name(const FrontendContext *ctx, u32 index)
{
    const char *n = ctx->stat_names ? ctx->stat_names[index] : nullptr;
    if (n && n[0]) return n;
    return index < OLD_SKILLS ? SKILL_KEYS[index] : ATTRIBUTE_KEYS[index - OLD_SKILLS];
}

static void draw_stats(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    const ClassDefinition *c = &s->class_def;
    for (u32 i = 0; i < OLD_ATTRIBUTES; i++)
        frontend_text(o, ctx, TEXT_FONT, 40, ROW_Y + ROW_H * (i32)i + 6, "%s: %d", stat_name(ctx, OLD_SKILLS + i),
                      c->attributes[i]);
    i32 magery = 0;
    for (u32 i = 0; i < CLASS_MAGERY_LEVELS; i++)
        if (CLASS_MAGERY[i] == c->magery) magery = (i32)i;
    char values[4][40];
    snprintf(values[0], sizeof values[0], "%d", c->health);
    snprintf(values[1], sizeof values[1], "%s", MAGERY_TEXT[magery]);
    if (ctx->armour_class_names && c->armour < 4 && ctx->armour_class_names[c->armour])
        snprintf(values[2], sizeof values[2], "%s", ctx->armour_class_names[c->armour]);
    else
        snprintf(values[2], sizeof values[2], "%d", c->armour);
    snprintf(values[3], sizeof values[3], "%d", c->material);
    // A row's words end before its "-" button.
    for (u32 i = 0; i < 4; i++)
        frontend_text_fit(o, ctx, TEXT_FONT, 40, ROW_Y + ROW_H * (i32)(8 + i) + 6, 200 - 40 - 4, "%s: %s",
                          ROW_LABELS[i], values[i]);
    for (u32 k = 0; k < CLASS_SKILL_SLOTS; k++) {
        i32 y = SLOT_Y + SLOT_H * (i32)k + 6;
        u32 skill = c->class_skills[k];
        if (skill < OLD_SKILLS)
            frontend_text(o, ctx, TEXT_FONT, 306, y, "%s [%s] : %d%%", stat_name(ctx, skill),
                          stat_name(ctx, OLD_SKILLS + SKILL_GOVERNOR[skill]), c->skills[skill]);
        else
            frontend_text(o, ctx, TEXT_FONT, 306, y, "-");
    }
}

// A chosen box's mark in its small square at the box's left.
static void mark(Overlay *o, const FrontendContext *ctx, i32 x, i32 y, bool on)
{
    if (on && !frontend_picture(o, ctx, CHOICE_PICTURE, x + 3, y + 3)) overlay_fill_rect(o, x + 3, y + 3, 12, 12, MARK_COLOUR);
}

static void draw_advantages(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    const ClassDefinition *c = &s->class_def;
    for (u32 t = 0; t < CLASS_SPECIALS; t++) mark(o, ctx, 40, SPECIAL_Y + SPECIAL_H * (i32)t, classdef_special(c, t));
    for (u32 b = 0; b < 5; b++) mark(o, ctx, 40, BAN_Y + SPECIAL_H * (i32)b, (c->forbidden_weapons >> b) & 1);
    for (u32 set = 0; set < 4; set++)
        for (u32 el = 0; el < 5; el++)
            mark(o, ctx, ELEMENT_X + ELEMENT_W * (i32)set, SPECIAL_Y + SPECIAL_H * (i32)el,
                 (classdef_element_set(c, set) >> el) & 1);
    if (!ctx->spells) return;
    for (u32 n = 0; n < GX_SPELLS; n++) {
        const SpellRecord *sp = &ctx->spells[n];
        i32 x = SPELL_X + SPELL_W * (i32)(n / SPELL_ROWS), y = SPELL_Y + SPELL_H * (i32)(n % SPELL_ROWS);
        for (u32 i = 0; i < c->spell_count; i++)
            if (c->spells[i].number == sp->number) overlay_fill_rect(o, x, y, SPELL_W - 10, SPELL_H - 1, CHOSEN_COLOUR);
        char letter = sp->school >= 0 && sp->school < 6 ? SCHOOL_LETTERS[sp->school] : SCHOOL_LETTERS[6];
        frontend_text(o, ctx, TEXT_FONT, x + 2, y + 2, "%d - %s [%c]", sp->number, sp->name, letter);
    }
}

static void draw_kit(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    frontend_text(o, ctx, TEXT_FONT, 20, 50, "Cost");
    for (u32 list = 0; list < CLASS_KIT_LISTS; list++)
        for (u32 e = 0; e < s->kit.count[list] && e < (u32)KIT_ROWS; e++) {
            const ItemDesc *d = &s->kit.entries[list][e];
            UiRegion row = kit_row(list, e);
            if (s->kit.chosen[list][e])
                overlay_fill_rect(o, row.x0, row.y0, row.x1 - row.x0 + 1, row.y1 - row.y0 + 1, CHOSEN_COLOUR);
            char name[64] = "";
            if (ctx->catalog && ctx->catalog->tables) item_display_name(ctx->catalog, d, name, sizeof name);
            frontend_text_fit(o, ctx, TEXT_FONT, row.x0 + 2, row.y0 + 2, row.x1 - row.x0 - 2, "%d %s",
                              classdef_kit_price(list, d), name);
        }
    if (!frontend_picture(o, ctx, BORDER_PICTURE, 0, 0))
        overlay_draw_rect_outline(o, KIT_PREVIEW.x0 - 1, KIT_PREVIEW.y0 - 1, KIT_PREVIEW.x1 - KIT_PREVIEW.x0 + 3,
                                  KIT_PREVIEW.y1 - KIT_PREVIEW.y0 + 3, FRAME_COLOUR);
    ItemDesc item;
    UiRegion box;
    if (!class_sheet_preview_item(s, &item, &box)) return;
    // What the inventory would say of it, each line wrapped under the frame.
    char lines[2][128] = {"", ""};
    if (ctx->describe_item) ctx->describe_item(ctx->user, &item, lines[0], lines[1], sizeof lines[0]);
    else if (ctx->catalog && ctx->catalog->tables) item_display_name(ctx->catalog, &item, lines[0], sizeof lines[0]);
    const Font *f = frontend_font(ctx, TEXT_FONT);
    if (!f) return;
    i32 centre = (box.x0 + box.x1 + 1) / 2, width = box.x1 - box.x0 + 1, y = DESCRIPTION_Y;
    for (const char *line : lines) {
        if (!line[0]) continue;
        y = ui_text_wrapped(o, f, line, centre, y, width) + overlay_text_line_height(f) + 2;
    }
}

void class_sheet_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    frontend_text(o, ctx, TEXT_FONT, 106, 28, "%s%s", s->class_def.name, s->typing_class_name ? "_" : "");
    frontend_text(o, ctx, TEXT_FONT, 480, 28, "Points: %d", s->class_def.points);
    if (s->sheet_page == 0) draw_stats(s, ctx, o);
    if (s->sheet_page == 1) draw_advantages(s, ctx, o);
    if (s->sheet_page == 2) draw_kit(s, ctx, o);
    // A class from the list is fixed: its plate stands over the Save button.
    if (!s->class_editable && !frontend_picture(o, ctx, EXISTING_PICTURE, 0, 0))
        overlay_fill_rect(o, 340, 430, 120, 36, 0x000000A0);
    if (s->confirm_leave && !frontend_picture(o, ctx, SURE_PICTURE, 0, 0))
        for (const UiRegion &b : UI_SURE_BUTTONS) {
            overlay_fill_rect(o, b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, CHOSEN_COLOUR);
            frontend_text(o, ctx, TEXT_FONT, b.x0 + 6, b.y0 + 8, "%s", b.action == UI_SURE_YES ? "Yes" : "No");
        }
}
