#include "frontend/oldsave_game.h"

#include <cstdio>

#include "core/log.h"
#include "frontend/game.h"
#include "frontend/savescreen.h"
#include "saves/oldsave.h"

// The records of an old save and the levels they may belong to: kept while
// the staging record points into them.
static OldsaveTree g_oldsave_tree;
static OldsaveVars g_oldsave_vars;
static LevelSet g_oldsave_level_set;

static Status fault(const char *folder, const char *text, Status st)
{
    fprintf(stderr, "velmorane: %s: %s\n", folder, text);
    return st;
}

static const LevelsTxtEntry *main_entry(u32 level_number)
{
    for (u32 i = 0; i < g_game.levels_txt.count; i++) {
        const LevelsTxtEntry *e = &g_game.levels_txt.entries[i];
        if (e->kind[0] == 'N' && levels_txt_music_section(e) == level_number) return e;
    }
    return nullptr;
}

// The main level of the stage the save was made in, with every level its
// doors lead to; false when its file does not read.
static bool load_level_set(u32 level_number, SaveLevelReader read_level, Arena *arena)
{
    const LevelsTxtEntry *entry = main_entry(level_number);
    LevelFile level;
    if (!entry || read_level(nullptr, entry->file, arena, &level) != STATUS_OK) return false;
    return level_set_load(entry->file, &level, read_level, nullptr, arena, &g_oldsave_level_set) == STATUS_OK;
}

Status oldsave_game_stage(const char *folder, const u8 *tree, u64 tree_length, SaveLevelReader read_level,
                          Arena *arena, SaveState *state)
{
    if (oldsave_read_tree(tree, tree_length, arena, &g_oldsave_tree) != STATUS_OK)
        return fault(folder, "SAVETREE.DAT is damaged: its records do not read", STATUS_MALFORMED_DATA);
    u8 *vars = nullptr;
    u64 vars_length = 0;
    if (save_read_in_folder(folder, "SAVEVARS.DAT", arena, &vars, &vars_length) != STATUS_OK)
        return fault(folder, "SAVEVARS.DAT is missing", STATUS_NOT_FOUND);
    if (oldsave_read_vars(vars, vars_length, &g_oldsave_vars) != STATUS_OK)
        return fault(folder, "SAVEVARS.DAT is too short", STATUS_MALFORMED_DATA);
    const u32 level_number = OLDSAVE_LEVEL_NUMBER;
    const LevelSet *set = &g_oldsave_level_set;
    if (!load_level_set(level_number, read_level, arena)) {
        log_message(LOG_WARN, "load: cannot read level %u's interiors", level_number);
        set = nullptr;
    }
    Status st = oldsave_import(&g_oldsave_tree, &g_oldsave_vars, set, g_game.spells_loaded ? g_game.spells : nullptr,
                               arena, state);
    if (st == STATUS_MALFORMED_DATA) return fault(folder, "SAVETREE.DAT holds no player record", st);
    // A player in the main level: the level is named, so that what the save
    // holds of it is what the level is entered with.
    const LevelsTxtEntry *entry = main_entry(level_number);
    if (st == STATUS_OK && !state->level[0] && entry) snprintf(state->level, sizeof state->level, "%s", entry->file);
    return st;
}
