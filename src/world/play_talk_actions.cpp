// What a chosen reply does to the world: items given, taken and dropped,
// the speaker and its kin commanded, summoned or sent away, doors worked by
// the talk, the player hurt, a cut-scene. The numbers come from talk files,
// so each is checked before it reaches the item store or the monsters.
#include <cstring>

#include "gamedata/gx_messages.h"
#include "world/play.h"

static constexpr u32 TALK_SUMMON_MAX = 16;      // monsters one action brings at most
static constexpr i32 TALK_TELEPORT_MAX_S = 3600;  // the latest a speaker may leave, in seconds
static constexpr const char *ENDFRAME_VIDEO = "VIDEOS/CHOP2.SMK";
// A speaker whose talk code begins so ends the player's life a while after
// the talk.
static constexpr const char *DEADLY_SPEAKER = "ZZ";
static constexpr u32 DEADLY_TALK_DELAY_MS = 3000;

// The speaker as a live monster, or null.
static Monster *speaker_monster(PlayWorld *w, u32 kind, u32 index)
{
    MonsterSystem *ms = w->monsters;
    if (kind != THING_MONSTER || !ms || index >= ms->count) return nullptr;
    Monster *m = &ms->monsters[index];
    return m->dead || m->removed ? nullptr : m;
}

static void summon(PlayWorld *w, i32 kind, i32 count, const f32 centre[3])
{
    if (!w->monsters || kind < 0 || count <= 0) return;
    MonsterContext ctx;
    play_monster_context(w, &ctx);
    monsters_summon(w->monsters, &ctx, (u32)kind, centre, (u32)count > TALK_SUMMON_MAX ? TALK_SUMMON_MAX : (u32)count);
}

// A new item of base item `base` made for the stage; false without tables
// or for a base that is no item.
static bool make_item(PlayWorld *w, i32 base, ItemDesc *desc)
{
    if (!w->catalog || !w->catalog->tables || base < 0 || base >= (i32)GX_ITEM_TYPES) return false;
    i32 level = w->stage.level_number > 0 ? w->stage.level_number : 1;
    item_make(w->catalog, (u32)base, level, 0, w->rng, desc);
    item_pick_image(w->catalog, desc, w->rng);
    return true;
}

static void drop_ready_weapon(PlayWorld *w)
{
    i32 weapon = item_find_wielded_weapon(w->items);
    if (weapon < 0) return;
    const f32 at[3] = {w->body.x, w->body.y, w->body.z};
    u32 cell = item_grid_cell(w->items->grid_cell_size, at[0], at[2]);
    item_unwear(w->items, (u32)weapon);
    if (item_move(w->items, w->catalog, (u32)weapon, ITEM_LOC_FLOOR, cell, at, 0) != ITEM_MOVE_MOVED) return;
    if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, MESSAGE_WEAPON_DROPPED);
    play_floor_items_rebuild(w);
}

static void take_item(PlayWorld *w, i32 base, i32 value)
{
    if (base < 0) return;
    for (u32 i = 0; i < w->items->count; i++) {
        const ItemRecord *r = &w->items->records[i];
        if (r->location_kind == ITEM_LOC_NOWHERE) continue;
        ItemLocationKind kind;
        u32 where;
        if (r->desc.base != base || !item_location_resolve(w->items, i, &kind, &where)) continue;
        if (value != ITEM_SPEC_NONE && r->desc.magic != value && r->desc.number != value) continue;
        if (r->worn) item_unwear(w->items, i);
        ItemRecord *gone = &w->items->records[i];
        gone->location_kind = ITEM_LOC_NOWHERE;
        gone->location_value = 0;
        return;
    }
}

// Every controller of a thing with that level id, worked as a Use would.
static void dialog_link(PlayWorld *w, i32 id)
{
    for (u32 c = 0; c < w->controllers.count; c++)
        if ((i32)w->controllers.controllers[c].id == id) play_controller_use(w, (i32)c);
}

static void schedule_leaving(PlayWorld *w, u32 kind, u32 index, i32 seconds)
{
    if (seconds < 1) {
        play_thing_remove(w, kind, index);
        return;
    }
    if (w->scheduled_count >= LEAVING_SLOTS) return;
    if (seconds > TALK_TELEPORT_MAX_S) seconds = TALK_TELEPORT_MAX_S;
    w->scheduled[w->scheduled_count++] = LeavingEntry{kind, index, play_now(w) + (u32)seconds * 1000u};
}

bool play_talk_actions(PlayWorld *w, u32 kind, u32 index, const DialogueAction *actions, u32 count)
{
    bool video = false;
    f32 at[3];
    play_thing_position(w, kind, index, at);
    for (u32 i = 0; i < count; i++) {
        const DialogueAction *a = &actions[i];
        Monster *m = speaker_monster(w, kind, index);
        switch (a->kind) {
        case DLG_ACT_DROPREADYWEAPON:
            drop_ready_weapon(w);
            break;
        case DLG_ACT_COMMAND:
            if (m) monster_set_state(w->monsters, (i32)index, a->value);
            break;
        case DLG_ACT_MONSTERRALLY:
            if (m) summon(w, (i32)m->kind, a->arg, at);
            break;
        case DLG_ACT_HEALTHHALF:
            if (w->character) w->character->health >>= 1;
            break;
        case DLG_ACT_PCTEAM:
            if (m) m->ally = 1;
            break;
        case DLG_ACT_SUMMON:
            summon(w, a->creature, a->value, at);
            break;
        case DLG_ACT_COMMANDALL:
            if (!w->monsters || a->creature < 0) break;
            for (u32 k = 0; k < w->monsters->count; k++)
                if ((i32)w->monsters->monsters[k].kind == a->creature) monster_set_state(w->monsters, (i32)k, a->value);
            break;
        case DLG_ACT_PUT:
        case DLG_ACT_DROP: {
            ItemDesc desc;
            if (!make_item(w, a->arg, &desc)) break;
            if (a->kind == DLG_ACT_PUT) {
                item_store_add(w->items, &desc, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
            } else {
                u32 cell = item_grid_cell(w->items->grid_cell_size, at[0], at[2]);
                item_store_add(w->items, &desc, ITEM_LOC_FLOOR, cell, -1, at[0], at[1], at[2]);
                play_floor_items_rebuild(w);
            }
            break;
        }
        case DLG_ACT_TAKE:
            take_item(w, a->arg, a->value);
            break;
        case DLG_ACT_DIALOGLINK:
            dialog_link(w, a->arg);
            break;
        case DLG_ACT_ENDFRAME:
            play_request_video(w, ENDFRAME_VIDEO, a->arg, 1);
            video = true;
            break;
        case DLG_ACT_TELEPORT:
            schedule_leaving(w, kind, index, a->arg);
            break;
        default:  // KILL acts when the talk ends
            break;
        }
    }
    return video;
}

void play_talk_ended(PlayWorld *w, u32 kind, u32 index, u8 kill, const char *speaker)
{
    if (kill) play_thing_remove(w, kind, index);
    // The death comes as a captor's does: its video follows the usual delay.
    if (speaker && strncmp(speaker, DEADLY_SPEAKER, strlen(DEADLY_SPEAKER)) == 0 && !w->dead)
        w->captive_at = play_now(w) + DEADLY_TALK_DELAY_MS;
}
