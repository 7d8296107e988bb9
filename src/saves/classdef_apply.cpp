/*
 * Turns a class definition into a playable character, a starting kit or the bytes of a class file.
 * classdef_make_character builds on classdef_apply, which sets the character's fields and hands
 * the equipment limits back separately, then adds the spells and the kit's chosen items.
 * classdef_kit_from_items splits the definition's items into a kit's two lists by their head byte,
 * and classdef_build_file turns such a kit back into records marked with the same bytes. Counts
 * are capped before they index an array.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamedata/item_tables.h"
#include "saves/classdef.h"
#include "saves/oldsave.h"

void classdef_apply(const ClassDefinition *given, u32 race, Character *ch, u8 limits[3])
{
    // Clamping works on a copy, so the caller's definition keeps its values.
    ClassDefinition bounded = *given;
    classdef_clamp_to_bounds(&bounded);
    const ClassDefinition *c = &bounded;
    // The reset has to come first: what follows overwrites part of the character, and the other
    // fields keep their defaults.
    player_reset_defaults(ch);
    memcpy(ch->attributes, c->attributes, sizeof ch->attributes);
    for (u32 s = 0; s < CHARACTER_SKILLS; s++) ch->skills[s] = c->skills[s] + classdef_race_bonus(race, s);
    ch->level = c->level >= 1 ? c->level : 1;
    ch->health = ch->health_max = c->health;
    // Magery counts 256ths of a spell point per point of Intelligence: 50 Intelligence with magery
    // 384 gives 50 * 384 / 256 = 75.
    ch->spell_points = ch->spell_points_max = c->attributes[ATTR_INTELLIGENCE] * c->magery / 256;
    ch->resists = c->resists;
    ch->immune = c->immune;
    ch->low_tolerance = c->low_tolerance;
    ch->critical_weakness = c->critical_weakness;
    ch->acute_hearing = c->acute_hearing;
    ch->absorbs_spells = c->absorbs_spells;
    ch->double_healing = c->double_healing;
    ch->regenerate_health = c->regenerate_health;
    ch->regenerate_sp = c->regenerate_sp;
    ch->athleticism = c->athleticism;
    ch->adrenaline_rush = c->adrenaline_rush;
    ch->no_spell_point_potions = c->no_spell_point_potions;
    // The precision stops the read one short of the array's size, so a name that fills its array
    // without a terminator isn't overrun.
    snprintf(ch->class_name, sizeof ch->class_name, "%.*s", (int)sizeof given->name - 1, given->name);
    // A skill number outside the skill table becomes -1, which stands for no skill.
    for (u32 k = 0; k < CHARACTER_CLASS_SKILLS; k++)
        ch->class_skills[k] = c->class_skills[k] < CHARACTER_SKILLS ? (i8)c->class_skills[k] : (i8)-1;
    ch->magery = c->magery;
    limits[0] = c->forbidden_weapons;
    limits[1] = c->armour;
    limits[2] = c->material;
}

void classdef_kit_from_items(const ClassDefinition *c, ClassKit *kit)
{
    memset(kit, 0, sizeof *kit);
    for (u32 i = 0; i < c->item_count && i < CLASS_MAX_ITEMS; i++) {
        u32 list = c->items[i].head_byte == CLASS_KIT_SECOND_HEAD ? 1 : 0;
        // A full list drops this item but the loop goes on, since a later item may belong to the
        // other list.
        if (kit->count[list] >= CLASS_KIT_CANDIDATES) continue;
        u32 at = kit->count[list]++;
        oldsave_item_desc_from_record(&c->items[i], &kit->entries[list][at]);
        kit->chosen[list][at] = 1;
    }
}

// Returns how many chosen items the store refused; the character is still made without them.
u32 classdef_make_character(const ClassDefinition *c, const ClassKit *kit, u32 race, const SpellRecord *spells,
                            Character *ch, ItemStore *items, u8 limits[3])
{
    classdef_apply(c, race, ch, limits);
    ch->points = c->points;
    for (u32 i = 0; i < c->spell_count && i < CLASS_MAX_SPELLS; i++) {
        SpellRecord spell = c->spells[i];
        // The cost skill comes from the given table, where spell number n sits at index n - 1. A
        // number outside 1..GX_SPELLS keeps the definition's own value.
        if (spells && spell.number >= 1 && spell.number <= GX_SPELLS)
            spell.cost_skill = spells[spell.number - 1].cost_skill;
        spellbook_add(ch, &spell);
    }
    // The store is emptied even when no kit is given, so earlier items don't carry over.
    item_store_free(items);
    u32 failed = 0;
    if (!kit) return 0;
    for (u32 list = 0; list < CLASS_KIT_LISTS; list++)
        for (u32 e = 0; e < kit->count[list] && e < CLASS_KIT_CANDIDATES; e++)
            if (kit->chosen[list][e] &&
                item_store_add(items, &kit->entries[list][e], ITEM_LOC_CARRIED, 0, -1, 0, 0, 0) < 0)
                failed++;
    return failed;
}

Status classdef_build_file(const ClassBuildInput *in, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    if (!in || !in->class_def) return STATUS_INVALID_ARGUMENT;
    const ClassDefinition *c = in->class_def;
    u32 spell_count = c->spell_count < CLASS_MAX_SPELLS ? c->spell_count : CLASS_MAX_SPELLS;
    // A kit chosen past the cap (by a caller other than the editor) keeps
    // its first entries, as reading the file would.
    u32 item_count = in->kit ? classdef_kit_chosen(in->kit) : 0;
    if (item_count > CLASS_MAX_ITEMS) item_count = CLASS_MAX_ITEMS;
    // At least one element is asked for, because calloc may return null for a size of zero and
    // that would pass for a lack of memory.
    u8 *spells = (u8 *)calloc(spell_count ? spell_count : 1, GX_SPELL_RECORD_SIZE);
    u8 *items = (u8 *)calloc(item_count ? item_count : 1, OLD_ITEM_PAYLOAD);
    u8 *heads = (u8 *)calloc(item_count ? item_count : 1, 1);
    Status st = STATUS_OUT_OF_MEMORY;
    if (spells && items && heads) {
        for (u32 i = 0; i < spell_count; i++)
            spell_table_pack_record(&c->spells[i], spells + (u64)i * GX_SPELL_RECORD_SIZE);
        // n counts packed records, not entries: with entries 0 and 2 chosen, they go to records 0
        // and 1.
        u32 n = 0;
        if (in->kit)
            for (u32 list = 0; list < CLASS_KIT_LISTS; list++)
                for (u32 e = 0; e < in->kit->count[list] && e < CLASS_KIT_CANDIDATES && n < item_count; e++) {
                    if (!in->kit->chosen[list][e]) continue;
                    const ItemDesc *d = &in->kit->entries[list][e];
                    const u8 *type = in->game_exe ? gx_item_type_record(in->game_exe, in->game_exe_size, d->base)
                                                  : nullptr;
                    const MagicItemDef *magic = d->magic && in->catalog ? item_find_magic(in->catalog, d->magic)
                                                                        : nullptr;
                    oldsave_item_record_build(type, d, magic, items + (u64)n * OLD_ITEM_PAYLOAD);
                    // The head byte keeps the list an item came from, which
                    // classdef_kit_from_items uses to split them again.
                    heads[n] = list ? CLASS_KIT_SECOND_HEAD : CLASS_KIT_FIRST_HEAD;
                    n++;
                }
        ClassFileContent f{};
        f.class_def = c;
        snprintf(f.name, sizeof f.name, "%s", in->name ? in->name : "");
        f.female = in->female;
        f.race = in->race;
        f.hair = in->hair;
        f.eyes = in->eyes;
        f.mouth = in->mouth;
        f.spells = spells;
        f.spell_count = spell_count;
        f.items = items;
        f.item_head_bytes = heads;
        f.item_count = item_count;
        st = oldsave_write_class_file(&f, buffer, length);
    }
    // The content struct only points at these buffers, so they must outlive the write; free
    // accepts those that failed to allocate.
    free(spells);
    free(items);
    free(heads);
    return st;
}
