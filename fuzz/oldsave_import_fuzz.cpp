// Any bytes as an old saved game: a u32 length, that many bytes of
// SAVETREE.DAT and the rest as SAVEVARS.DAT (zero-filled up to its size),
// imported with and without a level set. Every reference the import stages
// names an element it staged, every level an other level it named, and the
// program's own writer takes the result, which then saves again.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "saves/oldsave.h"

static void check(const SaveState *s, u32 records)
{
    if (s->item_count > records || s->monster_count > records || s->object_count > records) abort();
    if (s->other_level_count > SAVE_OTHER_LEVELS) abort();
    auto level_ok = [&](i32 level) { return level >= -1 && level < (i32)s->other_level_count; };
    for (u32 i = 0; i < s->item_count; i++) {
        const SaveItem *it = &s->items[i];
        if (!level_ok(it->level) || it->where > SAVE_WHERE_NOWHERE || it->desc.base >= SAVE_ITEM_BASES) abort();
        if (it->where == SAVE_WHERE_ITEM && it->where_value >= s->item_count) abort();
        if (it->where == SAVE_WHERE_MONSTER && it->where_value >= s->monster_count) abort();
    }
    for (u32 i = 0; i < s->monster_count; i++)
        if (!level_ok(s->monsters[i].level)) abort();
    for (u32 i = 0; i < s->object_count; i++)
        if (!level_ok(s->objects[i].level) || s->objects[i].angles[1] < 0 || s->objects[i].angles[1] > 2047) abort();
    for (u32 i = 0; i < s->controller_count; i++)
        if (!level_ok(s->controllers[i].level)) abort();
    if (!memchr(s->player_name, 0, sizeof s->player_name) || !memchr(s->level, 0, sizeof s->level)) abort();
    if (s->yaw < 0 || s->yaw > 2047 || s->pitch < -1024 || s->pitch > 1023) abort();
    // Whatever was imported saves: the writer takes it and the text saves again.
    char *text = nullptr;
    u64 length = 0;
    if (savegame_write(s, nullptr, &text, &length) != STATUS_OK || !text || strlen(text) != length) abort();
    if (savegame_saves_again(text, length, nullptr, nullptr) != STATUS_OK) abort();
    free(text);
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    if (size < 4) return 0;
    u64 tree_length = (u64)(data[0] | (data[1] << 8) | (data[2] << 16) | ((u32)data[3] << 24));
    if (tree_length > size - 4) tree_length = size - 4;
    const u8 *tree_bytes = data + 4;
    std::vector<u8> vars_bytes(data + 4 + tree_length, data + size);
    if (vars_bytes.size() < OLDSAVE_VARS_SIZE) vars_bytes.resize(OLDSAVE_VARS_SIZE);

    static LevelSet set;
    memset(&set, 0, sizeof set);
    const char *names[3] = {"main.kv6", "cellar.kv6", "shore.kv6"};
    for (u32 e = 0; e < 3; e++) {
        memcpy(set.entries[e].name, names[e], strlen(names[e]));
        set.entries[e].id_base = (i32)(e * 150);
        set.entries[e].largest_id = 50;
    }
    set.count = 3;

    Arena arena;
    arena_init(&arena, 65536);
    OldsaveTree tree;
    OldsaveVars vars;
    static SaveState state;
    if (oldsave_read_tree(tree_bytes, tree_length, &arena, &tree) == STATUS_OK &&
        oldsave_read_vars(vars_bytes.data(), vars_bytes.size(), &vars) == STATUS_OK) {
        if (oldsave_import(&tree, &vars, nullptr, nullptr, &arena, &state) == STATUS_OK) check(&state, tree.count);
        if (oldsave_import(&tree, &vars, &set, nullptr, &arena, &state) == STATUS_OK) check(&state, tree.count);
    }
    arena_free(&arena);
    return 0;
}
