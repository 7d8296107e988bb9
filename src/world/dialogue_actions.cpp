// The parts of the conversation engine around the talk itself: the actions
// a reply carries, finding a speaker's talk files, and the story flags that
// follow from the player's inventory.
#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "world/dialogue.h"

static bool is_word_char(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

static bool is_separator(char ch)
{
    return ch == '_' || ((u8)ch <= ' ' && ch != 0);
}

static bool is_and(const char *p)
{
    return ascii_ncasecmp(p, "and", 3) == 0 && !is_word_char(p[3]);
}

// Where the next action begins: past blanks, underscores and any "AND"
// that stands before it (a text may begin with one, or hold two in a row).
static const char *action_start(const char *p)
{
    for (;;) {
        while (is_separator(*p)) p++;
        if (!is_and(p)) return p;
        p += 3;
    }
}

// The end of the action that starts at p: the next "AND" standing as a
// whole word (underscores around it count as separators, as in
// KILL_AND_TAKE_3), so that COMMAND and MONSTERWANDER are never cut.
static const char *action_end(const char *p, const char **next)
{
    for (const char *q = p; *q; q++) {
        if (q > p && is_word_char(q[-1])) continue;
        if (!is_and(q)) continue;
        *next = q + 3;
        return q;
    }
    *next = nullptr;
    return p + strlen(p);
}

struct ActionKeyword {
    const char *word;
    i32 kind;    // -1: a keyword that does nothing here
    i32 state;   // the AI state a MONSTER... keyword commands; -1 none
    bool coded;  // the argument is a creature code
};

// Longer keywords stand before the shorter ones they begin with.
static const ActionKeyword KEYWORDS[] = {
    {"DROPREADYWEAPON", DLG_ACT_DROPREADYWEAPON, -1, false},
    {"PCATTACK", -1, -1, false},
    {"MONSTERATTACK", DLG_ACT_COMMAND, DLG_STATE_ATTACK, false},
    {"MONSTERSEEK", DLG_ACT_COMMAND, DLG_STATE_ATTACK, false},
    {"MONSTERWANDER", DLG_ACT_COMMAND, DLG_STATE_ROAM, false},
    {"MONSTERFLEE", DLG_ACT_COMMAND, DLG_STATE_ROAM, false},
    {"MONSTERRALLY", DLG_ACT_MONSTERRALLY, -1, false},
    {"MONSTERWAIT", DLG_ACT_COMMAND, DLG_STATE_WAIT, false},
    {"MONSTERGUARD", -1, -1, false},
    {"MONSTERLEAD", -1, -1, false},
    {"HEALTHHALF", DLG_ACT_HEALTHHALF, -1, false},
    {"PAINSFX", -1, -1, false},
    {"KILL", DLG_ACT_KILL, -1, false},
    {"PCTEAM", DLG_ACT_PCTEAM, -1, false},
    {"SUMMON", DLG_ACT_SUMMON, -1, true},
    {"COMMANDALL", DLG_ACT_COMMANDALL, -1, true},
    {"COMMAND", DLG_ACT_COMMAND, -1, true},
    {"PUT", DLG_ACT_PUT, -1, false},
    {"DROP", DLG_ACT_DROP, -1, false},
    {"TAKE", DLG_ACT_TAKE, -1, false},
    {"DIALOGLINK", DLG_ACT_DIALOGLINK, -1, false},
    {"ENDFRAME", DLG_ACT_ENDFRAME, -1, false},
    {"TELEPORT", DLG_ACT_TELEPORT, -1, false},
};

// The code that text (up to end) starts with.
static i32 code_before(const CreatureCodes *codes, const char *text, const char *end)
{
    if (!codes || !text) return -1;
    u64 room = (u64)(end - text);
    for (u32 k = 0; k < STORY_CREATURE_CODES; k++) {
        const char *code = codes->codes[k];
        u64 n = strlen(code);
        if (n && n <= room && ascii_ncasecmp(code, text, n) == 0) return (i32)k;
    }
    return -1;
}

i32 creature_code_index(const CreatureCodes *codes, const char *text)
{
    return text ? code_before(codes, text, text + strlen(text)) : -1;
}

typedef i32 NumberRead;
enum : NumberRead { NUMBER_NONE = 0, NUMBER_READ = 1, NUMBER_TOO_BIG = 2 };

// The next number before end, after separators. A number that does not fit
// 32 bits is no number the game could mean.
static NumberRead next_number(const char **p, const char *end, i32 *out)
{
    const char *q = *p;
    while (q < end && is_separator(*q)) q++;
    if (q >= end || !((*q >= '0' && *q <= '9') || (*q == '-' && q + 1 < end && q[1] >= '0' && q[1] <= '9')))
        return NUMBER_NONE;
    bool negative = *q == '-';
    if (negative) q++;
    i64 v = 0;
    bool too_big = false;
    for (; q < end && *q >= '0' && *q <= '9'; q++) {
        v = v * 10 + (*q - '0');
        if (v > (i64)INT32_MAX + 1) {
            too_big = true;
            v = (i64)INT32_MAX + 1;
        }
    }
    if (negative) v = -v;
    *p = q;
    if (too_big || v > INT32_MAX || v < INT32_MIN) return NUMBER_TOO_BIG;
    *out = (i32)v;
    return NUMBER_READ;
}

// One action from p to end; false when it gives none. *too_big is set for
// an action refused over a number that does not fit.
static bool parse_one(const char *p, const char *end, const CreatureCodes *codes, DialogueAction *a, bool *too_big)
{
    *too_big = false;
    char word[DIALOGUE_KEYWORD_MAX + 1];
    u32 n = 0;
    while (p < end && !is_separator(*p) && n < DIALOGUE_KEYWORD_MAX) word[n++] = *p++;
    word[n] = 0;
    while (p < end && !is_separator(*p)) p++;  // the rest of an over-long keyword
    if (!n) return false;
    const ActionKeyword *k = nullptr;
    for (const ActionKeyword &kw : KEYWORDS) {
        if (ascii_ncasecmp(word, kw.word, strlen(kw.word)) == 0 && strlen(word) >= strlen(kw.word)) {
            k = &kw;
            break;
        }
    }
    if (!k || k->kind < 0) return false;
    *a = DialogueAction{(DialogueActionKind)k->kind, 0, 0, -1};
    if (k->state >= 0) {
        a->arg = a->value = k->state;
        return true;
    }
    i32 v = 0;
    NumberRead r;
    if (k->coded) {
        while (p < end && is_separator(*p)) p++;
        a->creature = a->arg = code_before(codes, p, end);
        while (p < end && !is_separator(*p)) p++;
        if ((r = next_number(&p, end, &v)) == NUMBER_READ) a->value = v;
        *too_big = r == NUMBER_TOO_BIG;
        return !*too_big;
    }
    if (k->kind == DLG_ACT_MONSTERRALLY) a->arg = DLG_RALLY_COUNT;
    if ((r = next_number(&p, end, &v)) == NUMBER_READ) {
        a->arg = v;
        if ((r = next_number(&p, end, &v)) == NUMBER_READ) a->value = v;
    }
    *too_big = r == NUMBER_TOO_BIG;
    return !*too_big;
}

u32 dialogue_parse_actions(const char *text, const CreatureCodes *codes, DialogueAction *out, u32 capacity,
                           const char *source)
{
    u32 count = 0;
    for (const char *p = text ? action_start(text) : nullptr; p && *p && count < capacity;) {
        const char *next = nullptr;
        const char *end = action_end(p, &next);
        bool too_big = false;
        if (parse_one(p, end, codes, &out[count], &too_big)) count++;
        if (too_big)
            log_message(LOG_WARN, "%s: a number in the action \"%.*s\" does not fit; the action is left out",
                        source && source[0] ? source : "talk", (int)(end - p), p);
        p = next ? action_start(next) : nullptr;
    }
    return count;
}

void dialogue_find_talk_files(const char *const *names, u32 count, const char *speaker, u8 female, i32 *text_index,
                              i32 *table_index)
{
    *text_index = -1;
    *table_index = -1;
    u64 n = strlen(speaker);
    for (u32 i = 0; i < count; i++) {
        const char *name = names[i];
        u64 len = strlen(name);
        if (len <= n || len < 4 || ascii_ncasecmp(name, speaker, n) != 0) continue;
        if (ascii_casecmp(name + len - 4, ".txt") != 0) continue;
        u8 mark = ascii_fold((u8)name[3]);
        if (mark == 't') *table_index = (i32)i;
        else if (mark == 'b' || mark == (female ? 'f' : 'm')) *text_index = (i32)i;
    }
}

// ------------------------------------------------------------ story flags

// One row of the inventory flags: the items (a base-item name and a magic
// value, -1 any) that make it true, and the flag it sets. A row without a
// flag name ANDs into the next row. Which items stand behind most flags is
// known only from the game's own conversations; rows whose items are not
// known (a null base name) are never true, so their flags read 0 (1 when
// negated).
struct InventoryFlagRow {
    const char *base;
    i32 variant;
    const char *base2;
    i32 variant2;
    const char *flag;
    u8 negate;
};

static const InventoryFlagRow INVENTORY_FLAGS[] = {
    {nullptr, -1, nullptr, -1, "Brusk", 0},
    {nullptr, -1, nullptr, -1, "Tolvi", 0},
    {nullptr, -1, nullptr, -1, "Drayl", 0},
    {nullptr, -1, nullptr, -1, "Ulva", 0},
    {"War Axe", -1, nullptr, -1, "WarAxe", 0},
    {"Dagger", -1, nullptr, -1, "Dagger", 0},
    {nullptr, -1, nullptr, -1, "Galdren", 0},
    {nullptr, -1, nullptr, -1, "NotGaldren", 1},
    {nullptr, -1, nullptr, -1, "Case", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletD", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletM", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletR", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletZ", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletW", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletH", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletO", 0},
    {nullptr, -1, nullptr, -1, "WearAmuletU", 0},
    {nullptr, -1, nullptr, -1, "Vexhorn", 0},
    {nullptr, -1, nullptr, -1, "InvFerrowisp1", 0},
    // The whole armour, in three pairs: helmet and cuirass, gauntlets and
    // greaves, boots and shield; without all six the beam is a trap.
    {"Helmet", -1, "Cuirass", -1, nullptr, 0},
    {"Gauntlets", -1, "Greaves", -1, nullptr, 0},
    {"Boots", -1, "Round Shield", -1, "Armor", 0},
    {"Helmet", -1, "Cuirass", -1, nullptr, 0},
    {"Gauntlets", -1, "Greaves", -1, nullptr, 0},
    {"Boots", -1, "Round Shield", -1, "NotArmor", 1},
    {"Pauldron", -1, nullptr, -1, "Pauldron", 0},
};
static_assert(sizeof INVENTORY_FLAGS / sizeof INVENTORY_FLAGS[0] == 26, "the inventory flags have 26 rows");

void story_vars_from_inventory(StoryVars *vars, u8 female, StoryHasItem has_item, void *user)
{
    bool chain = true;
    for (const InventoryFlagRow &row : INVENTORY_FLAGS) {
        bool held = row.base && has_item && has_item(user, row.base, row.variant);
        if (held && row.base2) held = has_item(user, row.base2, row.variant2);
        chain = chain && held;
        if (!row.flag) continue;
        story_var_set(vars, row.flag, (chain ? 1 : 0) ^ row.negate);
        chain = true;
    }
    story_var_set(vars, "PCMale", female ? 0 : 1);
    story_var_set(vars, "PCFemale", female ? 1 : 0);
    story_var_set(vars, "SkelServe", 0);
}
