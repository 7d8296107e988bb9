// GAME.EXE of the demo installation: a DOS header and a linear executable
// whose data object holds every table the program reads from the game's
// executable, described below in the demo's own invented terms, with a few
// look-alikes placed where a careless search would take them.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "exe_writer.h"
#include "gx_tables_writer.h"
#include "le_writer.h"

namespace {

constexpr u32 PAGE_SIZE = 4096;
constexpr u32 CODE_BASE = 0x00010000;
constexpr u32 DATA_BASE = 0x00050000;
constexpr u32 STACK_BASE = 0x00100000;
constexpr u32 STACK_SIZE = 0x8000;
constexpr u32 STRINGS_BASE = 0x00120000;
enum : u32 { CODE_OBJECT = 1, DATA_OBJECT = 2, STACK_OBJECT = 3 };

// Fixup source kinds and target flags as the executable stores them.
enum : u8 {
    SRC_BYTE = 0,
    SRC_SELECTOR = 2,
    SRC_FAR16 = 3,
    SRC_OFFSET16 = 5,
    SRC_FAR32 = 6,
    SRC_OFFSET32 = 7,
    SRC_RELATIVE32 = 8,
    SRC_LIST = 0x20,
};

struct ItemLine {
    const char *name;
    const char *model_base;  // worn images: the sex letter, then 4 letters (weapons: this without its first)
    u32 condition;
    u16 weight;
    const char *model;  // its model file, or null
    u8 container;
};

// The 43 item types, each at the place its role in the rules gives it:
// 0..14 weapons (8..10 the bows), 15 numbered potions, 17 and 18
// containers, 19 the base of magic trinkets, 21 books, 22 arrows, 24..29
// armour, 31 sigil stones, 32 scrolls, 33 clothing whose stem is drawn.
const ItemLine ITEMS[] = {
    {"Dagger", "wdagger", 2000, 2, "dagger.3d", 0},
    {"Short Sword", "wssword", 3000, 6, "ssword.3d", 0},
    {"Long Sword", "wlsword", 4000, 10, "lsword.3d", 0},
    {"Broadsword", "wbsword", 4500, 12, "bsword.3d", 0},
    {"Battle Axe", "wbataxe", 5000, 16, "bataxe.3d", 0},
    {"Hand Axe", "whaxe", 3000, 8, "haxe.3d", 0},
    {"Mace", "wmace", 5000, 14, "mace.3d", 0},
    {"War Hammer", "whammer", 5500, 18, "hammer.3d", 0},
    {"Short Bow", "wsbow", 2500, 4, "sbow.3d", 0},
    {"Long Bow", "wlbow", 3000, 6, "lbow.3d", 0},
    {"Crossbow", "wxbow", 4000, 12, "xbow.3d", 0},
    {"Spear", "wspear", 3500, 10, "spear.3d", 0},
    {"Flail", "wflail", 4500, 14, "flail.3d", 0},
    {"Cudgel", "wclub", 2500, 8, "club.3d", 0},
    {"Quarterstaff", "wstaff", 3500, 8, "staff.3d", 0},
    {"Potion", "", 1, 2, "potion.3d", 0},
    {"Lockpick", "", 100, 1, "lockpick.3d", 0},
    {"Satchel", "", 1, 4, "satchel.3d", 1},
    {"Coffer", "", 1, 20, "coffer.3d", 1},
    {"Ring", "", 1, 1, "ring.3d", 0},
    {"Amulet", "", 1, 1, "amulet.3d", 0},
    {"Book", "", 1, 3, "book.3d", 0},
    {"Arrows", "quiv", 1, 1, "arrows.3d", 0},
    {"Gemstone", "", 1, 1, "gem.3d", 0},
    {"Helmet", "helm", 3500, 8, "helmet.3d", 0},
    {"Cuirass", "cuir", 6000, 30, "cuirass.3d", 0},
    {"Gauntlets", "gaun", 2000, 4, "gauntlet.3d", 0},
    {"Greaves", "grev", 3000, 10, "greaves.3d", 0},
    {"Boots", "boot", 2000, 4, "boots.3d", 0},
    {"Round Shield", "shld", 4000, 16, "shield.3d", 0},
    {"Bronze Cog", "", 1, 2, "cog.3d", 0},
    {"Sigil Stone", "", 1, 2, "sigilbase.3d", 0},
    {"Scroll", "", 1, 1, "scroll.3d", 0},
    {"Tunic", "xtun", 1000, 3, "tunic.3d", 0},
    {"Torch", "", 1, 2, "torch.3d", 0},
    {"Brass Token", "", 1, 1, "token.3d", 0},
    {"Key Shard", "", 1, 1, "shard.3d", 0},
    {"Spool", "", 1, 1, "spool.3d", 0},
    {"Idol", "", 1, 3, "idol.3d", 0},
    {"Candle", "", 1, 1, "candle.3d", 0},
    {"Old Skull", "", 1, 2, nullptr, 0},
    {"Empty Bottle", "", 1, 1, nullptr, 0},
    {"Hooded Lantern", "", 1, 3, nullptr, 0},
};

// Swing weight, damage range and the skill trained, per weapon kind. A
// swing lasts 312 ms times (1 + (weight / 30)^2 / 2), a little less with
// skill, strength and speed, so these weights keep a dagger's swing under
// half a second, a one-handed weapon's under 0.8 s and a two-handed one's
// under 1.2 s for a new character. The bows' weights are never swung.
const GxWeaponKindDesc WEAPON_KINDS[16] = {
    {24, 2, 6, 14},  {36, 3, 8, 14},  {45, 4, 12, 15}, {57, 5, 13, 15}, {66, 6, 16, 17}, {42, 3, 10, 17},
    {48, 4, 12, 18}, {69, 6, 15, 18}, {30, 2, 8, 19},  {36, 3, 10, 19}, {45, 4, 13, 19}, {45, 4, 11, 15},
    {50, 5, 14, 18}, {39, 2, 7, 18},  {54, 2, 9, 18},  {15, 1, 3, 16},
};

const char *const MATERIALS[] = {"Iron",    "Steel",    "Blackiron", "Moonsilver", "Duskglass",
                                 "Emberite", "Starforged", "Hollowbone", "Runestone", "Dawnmetal"};

const char *const HAND_MODELS[] = {"edagger.3d", "essword.3d", "elsword.3d", "ebsword.3d", "ebataxe.3d",
                                   "ehaxe.3d",   "emace.3d",   "ehammer.3d", "esbow.3d",   "elbow.3d",
                                   "exbow.3d",   "espear.3d",  "eflail.3d",  "eclub.3d",   "estaff.3d"};

const char *const SKILL_NAMES[] = {"Medical",     "Jumping",     "Lockpicking", "Stealth",     "Swimming",
                                   "Backstabbing", "Dodging",    "Running",     "Destruction", "Restoration",
                                   "Illusion",    "Alteration",  "Thaumaturgy", "Mysticism",   "Short Blade",
                                   "Long Blade",  "Hand to Hand", "Axe",        "Blunt Weapon", "Missile",
                                   "Critical Strike"};
const char *const ATTRIBUTE_NAMES[] = {"STR", "INT", "WIL", "AGI", "END", "PER", "SPD", "LCK"};
const char *const ARMOUR_LIMITS[] = {"No armor allowed", "Leather only", "Chain or lighter", "Any armor"};

const char *const KEY_NAMES[] = {
    "NONE",  "ESC",   "1",     "2",      "3",     "4",     "5",     "6",     "7",     "8",     "9",
    "0",     "-",     "=",     "BCKSPC", "TAB",   "Q",     "W",     "E",     "R",     "T",     "Y",
    "U",     "I",     "O",     "P",     "[",      "]",     "ENTER", "CTRL",  "A",     "S",     "D",
    "F",     "G",     "H",     "J",     "K",      "L",     ";",     "'",     "`",     "LSHIFT", "\\",
    "Z",     "X",     "C",     "V",     "B",      "N",     "M",     ",",     ".",     "/",     "RSHIFT",
    "PAD*",  "ALT",   "SPACE", "CAPS",  "F1",     "F2",    "F3",    "F4",    "F5",    "F6",    "F7",
    "F8",    "F9",    "F10",   "NUMLK", "SCRLK",  "HOME",  "UP",    "PGUP",  "PAD-",  "LEFT",  "PAD5",
    "RIGHT", "PAD+",  "END",   "DOWN",  "PGDN",   "INS",   "DEL",   "SYSRQ", "F11b",  "<>",    "F11",
    "F12",
};

struct MessageLine {
    u32 number;
    const char *text;
};

// The numbered texts: every message the program shows has its words here
// (what each is shown for is listed with its number in the program's own
// table of shown messages); the numbers between are left empty.
const MessageLine MESSAGES[] = {
    {0, "Exit the Automap."},
    {1, "You are too far away."},
    {2, "It is locked."},
    {3, "You fumble your swing."},
    {5, "The beam holds you fast: without the whole armour it will burn you."},
    {6, "The %s nods at you."},
    {7, "The %s grunts a greeting."},
    {8, "The %s watches you pass."},
    {9, "The %s bids you good day."},
    {10, "The %s means you no harm."},
    {11, "The %s hums to itself and lets you be."},
    {12, "The %s waves you on your way."},
    {13, "You drift down slowly."},
    {14, "Your burden drags you down."},
    {58, "Bursts on contact"},
    {59, "Rebounds"},
    {60, "Bounces and rolls"},
    {80, "You have not enough spell points."},
    {81, "You know no spells."},
    {82, "None"},
    {83, "No key"},
    {84, "You mark this place to return to."},
    {85, "You have marked no place to return to."},
    {88, "Your %s skill has improved."},
    {89, "Press a key or button for this action."},
    {90, "A key is bound to two actions."},
    {91, "Press the new key or mouse button for it."},
    {92, "That key is reserved."},
    {106, "You have no arrows for a bow."},
    {107, "Your arrow strikes home."},
    {108, "You are out of arrows."},
    {109, "You lose your footing and the blow goes wide."},
    {110, "A clumsy blow! You all but drop your weapon."},
    {111, "A critical hit!"},
    {112, "A critical hit! Your foe reels, stunned."},
    {113, "A critical hit knocks your foe back!"},
    {114, "Your blow has no effect."},
    {115, "You have slain the %s."},
    {118, "The conversation is over."},
    {123, "[ END ]"},
    {124, "The door is sealed. Something else must be done first."},
    {125, "Somewhere, something has changed."},
    {126, "Nothing happens. It needs more than that."},
    {127, "The token drops in and the call goes out."},
    {129, "You have no token for it."},
    {134, "The class is saved as number %d."},
    {240, "Spell-point potion (%d)"},
    {241, "Water-breathing potion (%d)"},
    {242, "%s: %s (%d)"},
    {243, "You already know that spell."},
    {244, "You learn a new spell."},
    {245, "Spell-point potions have no power here."},
    {246, "Your spell points are full already."},
    {247, "Your spell points are restored."},
    {251, "That is too heavy."},
    {254, "You cannot wear that."},
    {256, "Your %s is worn out and breaks."},
    {420, "There is no room to summon anything."},
    {430, "A spell's name cannot be changed."},
    {431, "You have not enough points for that."},
    {432, "You can breathe under water."},
    {433, "You use it."},
    {507, "You cannot cast spells while magic passes you by."},
    {508, "You drop your weapon."},
    {509, "You are healed by %d points: %d of %d."},
    {510, "Damage"},
    {511, "Condition"},
    {512, "Quantity"},
    {514, "No spell is on a hot key."},
    {515, "Saving the class..."},
    {519, "Weight"},
    {520, "They go together on one stack."},
    {525, "A skill may not rise above the attribute that governs it:"},
    {527, "Strength"},
    {528, "Intelligence"},
    {529, "Willpower"},
    {530, "Agility"},
    {531, "Endurance"},
    {532, "Personality"},
    {533, "Speed"},
    {534, "Luck"},
    {565, "An attribute may not drop below a skill it governs."},
    {583, "Your head spins: you are confused."},
};
constexpr u32 MESSAGE_COUNT = 600;

struct CreatureLine {
    const char *name;
    const char *prefix;
    const char *codes[2];
    i32 health;
    i32 skill;
    i32 damage_min, damage_max;
};

// The two code strings are the kind's spell lists: '@' + n is spell n, and
// the first character that names no spell ends a list ("x": none).
const CreatureLine CREATURES[16] = {
    {"Scamp", "smpw", {"x", "x"}, 20, 30, 1, 4},
    {"Skelk", "sklk", {"x", "x"}, 35, 40, 2, 6},
    {"Marsh Wight", "mwgt", {"L", "x"}, 60, 45, 3, 8},
    {"Cinder Hound", "cndh", {"R", "x"}, 45, 50, 3, 9},
    {"Bog Troll", "bogt", {"x", "x"}, 120, 40, 5, 14},
    {"Grey Stalker", "gstk", {"x", "x"}, 70, 60, 4, 10},
    {"Vault Guard", "vgrd", {"P", "x"}, 90, 55, 4, 12},
    {"Reed Witch", "rdwt", {"IK", "U"}, 50, 65, 2, 7},
    {"Flame Imp", "fimp", {"R", "M"}, 40, 50, 3, 8},
    {"Frost Wraith", "frwr", {"R", "K"}, 80, 60, 4, 11},
    {"Warden of Thorns", "wdth", {"RL", "O"}, 400, 80, 8, 20},
    {"Cave Lurker", "cvlk", {"x", "x"}, 55, 45, 3, 9},
    {"Ash Golem", "ashg", {"x", "x"}, 150, 35, 6, 16},
    {"Night Heron", "nhrn", {"x", "x"}, 30, 55, 2, 6},
    {"Hollow Knight", "hlkn", {"\\", "x"}, 110, 70, 5, 15},
    {"Mire Serpent", "mrsp", {"I", "x"}, 65, 50, 3, 10},
};

// The 31 spells; what each does follows from its number (the effect type),
// so each name says what its number does. Durations count 5 s units.
struct SpellLine {
    const char *name;
    u8 element, delivery, delivery_flags;
    i32 detonation;
    i32 duration, magnitude_min, magnitude_max;
    i32 cost;
    i32 school;
};

const SpellLine SPELLS[31] = {
    {"Monster Summoning", 4, 0, 0, 0, 6, 1, 1, 30, 3},
    {"Detect Spell", 4, 0, 0, 0, 12, 1, 1, 8, 3},
    {"Mind Ward", 4, 0, 0, 0, 12, 1, 1, 10, 4},
    {"Keen Sight", 4, 0, 0, 0, 12, 1, 1, 8, 0},
    {"Invisibility", 4, 0, 0, 0, 6, 1, 1, 25, 5},
    {"Night Eye", 4, 0, 0, 0, 12, 1, 1, 8, 0},
    {"Sure Step", 4, 0, 0, 0, 12, 1, 1, 8, 0},
    {"Feather Fall", 4, 0, 0, 0, 6, 1, 1, 10, 0},
    {"Venom Dart", 2, 2, 1, 2, 4, 10, 20, 12, 2},  // it bounces
    {"Wasting Curse", 2, 1, 1, 0, 4, 10, 20, 14, 2},
    {"Befuddle", 4, 2, 1, 1, 2, 1, 1, 15, 5},
    {"Drain Life", 4, 1, 1, 0, 0, 8, 16, 18, 2},
    {"Ember Trap", 0, 1, 1, 0, 6, 20, 30, 20, 2},
    {"Teleport", 4, 0, 0, 0, 0, 1, 1, 30, 3},
    {"Reflect", 4, 0, 0, 0, 6, 5, 10, 25, 3},
    {"Spell Shield", 4, 0, 0, 0, 6, 5, 10, 20, 3},
    {"Absorb", 4, 0, 0, 0, 6, 5, 10, 25, 3},
    {"Fire Bolt", 0, 2, 1, 1, 1, 12, 24, 10, 2},
    {"Thorns", 4, 0, 0, 0, 6, 1, 1, 15, 4},
    {"Cure Disease", 4, 0, 0, 0, 0, 1, 1, 8, 1},
    {"Heal Wounds", 4, 0, 1, 0, 0, 10, 25, 12, 1},
    {"Leap", 4, 0, 0, 0, 6, 1, 1, 10, 0},
    {"Water Breathing", 4, 0, 0, 0, 12, 1, 1, 10, 0},
    {"Sanctuary", 4, 0, 0, 0, 2, 1, 1, 40, 3},
    {"Recall", 4, 0, 0, 0, 0, 1, 1, 20, 3},
    {"Magic Shield", 4, 0, 0, 0, 0, 10, 20, 15, 4},
    {"Resist Frost", 1, 0, 0, 0, 12, 1, 1, 12, 4},
    {"Slow", 4, 2, 1, 1, 6, 5, 10, 12, 0},
    {"Haste", 4, 0, 0, 0, 6, 5, 10, 12, 0},
    {"Strength", 4, 0, 0, 0, 6, 5, 10, 12, 0},
    {"Word of Ending", 4, 0, 0, 0, 0, 1, 1, 50, 3},
};
// Each school's skill, the one its spells cost and train: alteration,
// restoration, destruction, mysticism, thaumaturgy, illusion.
const u8 SCHOOL_SKILLS[6] = {11, 9, 8, 13, 12, 10};

// Spell i (0..30) of the demo's table.
GxSpellDesc demo_spell(u32 i)
{
    const SpellLine &l = SPELLS[i];
    GxSpellDesc s{};
    s.name = l.name;
    s.number = (u8)(i + 1);
    s.delivery_flags = l.delivery_flags;
    s.icon = (u8)(i % 27);
    // Duration base, step, level divisor; magnitude min, max, step
    // min, step max, level divisor.
    i32 values[8] = {l.duration, 1, 5, l.magnitude_min, l.magnitude_max, 0, 2, 4};
    for (u32 k = 0; k < 8; k++) s.values[k] = values[k];
    s.element = l.element;
    s.delivery = l.delivery;
    s.cost = l.cost;
    s.school = l.school;
    s.detonation = l.detonation;
    return s;
}

}  // namespace

static std::vector<std::string> message_texts()
{
    std::vector<std::string> texts(MESSAGE_COUNT);
    for (const MessageLine &m : MESSAGES) texts[m.number] = m.text;
    return texts;
}

// The data object: decoys first, then the string tables, then the records
// that are found in the file's raw bytes. The creatures' code strings go
// into an object of their own, pages after the table in the file, so only
// the addresses followed through the object table find them.
static GxData demo_data(GxData *code_strings)
{
    GxData d{DATA_BASE, {}, {}};
    gx_data_string(&d, "Velmorane demo data");
    // Look-alikes: the message anchor inside a longer text, a lone "Dagger"
    // and "Scamp" that start no table, and one pointer to the anchor that
    // is followed by an address outside the image.
    gx_data_string(&d, "Press Esc to Exit the Automap.");
    gx_data_string(&d, "Dagger");
    gx_data_string(&d, "Scamp");
    std::vector<std::string> messages = message_texts();
    std::vector<u32> message_at;
    for (const std::string &m : messages) message_at.push_back(gx_data_string(&d, m));
    gx_data_pointer_table(&d, {message_at[0]});
    gx_data_u32(&d, 0xDEAD0000u);
    gx_data_pointer_table(&d, message_at);
    gx_data_u32(&d, 0);

    auto table = [&](const std::vector<std::string> &strings) {
        gx_data_string_table(&d, strings);
        gx_data_u32(&d, 0);
    };
    table(std::vector<std::string>(std::begin(KEY_NAMES), std::end(KEY_NAMES)));
    table(std::vector<std::string>(std::begin(SKILL_NAMES), std::end(SKILL_NAMES)));
    table(std::vector<std::string>(std::begin(ATTRIBUTE_NAMES), std::end(ATTRIBUTE_NAMES)));
    table(std::vector<std::string>(std::begin(ARMOUR_LIMITS), std::end(ARMOUR_LIMITS)));

    // Item models: the battle axe's first, as the game lists them.
    std::vector<std::string> models{"bataxe.3d"};
    for (const ItemLine &item : ITEMS)
        if (item.model && std::string(item.model) != "bataxe.3d") models.push_back(item.model);
    table(models);
    table(std::vector<std::string>(std::begin(HAND_MODELS), std::end(HAND_MODELS)));

    std::vector<GxItemDesc> items;
    for (const ItemLine &item : ITEMS) {
        u16 slot = 40;
        for (u16 s = 0; s < models.size(); s++)
            if (item.model && models[s] == item.model) slot = s;
        items.push_back({item.name, item.model_base, item.condition, slot, item.weight, item.container});
    }
    gx_data_align(&d, 16);
    gx_data_bytes(&d, gx_write_item_block(std::vector<GxWeaponKindDesc>(std::begin(WEAPON_KINDS), std::end(WEAPON_KINDS)),
                                          items));
    gx_data_bytes(&d, gx_write_materials(std::vector<std::string>(std::begin(MATERIALS), std::end(MATERIALS))));

    std::vector<GxCreatureDesc> kinds;
    for (u32 k = 0; k < 16; k++) {
        const CreatureLine &c = CREATURES[k];
        GxCreatureDesc desc{};
        desc.name = c.name;
        for (i32 i = 0; i < 8; i++) desc.stats[i] = 30 + 5 * i + (i32)k;
        desc.values[0] = c.skill;
        desc.values[1] = c.health;
        desc.values[2] = c.health / 2;
        desc.values[3] = (i32)k + 1;
        desc.values[4] = 0;
        desc.values[5] = 0;
        desc.value124 = (u16)(100 + k);
        desc.block126[3] = c.damage_min;
        desc.block126[4] = c.damage_max;
        desc.codes[0] = c.codes[0];
        desc.codes[1] = c.codes[1];
        desc.bytes[0] = (u8)k;
        desc.sprite_prefix = c.prefix;
        kinds.push_back(desc);
    }
    std::vector<u8> by_stage(36);
    for (u32 i = 0; i < 36; i++) by_stage[i] = (u8)((i * 7) % 16);
    std::vector<u32> sounds(64);
    for (u32 i = 0; i < 64; i++) sounds[i] = 200 + i;
    gx_data_creatures(&d, kinds, by_stage, sounds, code_strings);

    std::vector<GxSpellDesc> spells;
    for (u32 i = 0; i < 31; i++) spells.push_back(demo_spell(i));
    gx_data_bytes(&d, gx_write_spell_block(std::vector<u8>(std::begin(SCHOOL_SKILLS), std::end(SCHOOL_SKILLS)), spells));

    std::vector<GxAutomapDesc> areas;
    for (u32 i = 0; i < 29; i++) {
        u32 level = i < 3 ? i + 1 : i;  // l3 has two pages
        char name[16], map[16];
        snprintf(name, sizeof name, "l%u.kv6", level);
        snprintf(map, sizeof map, "map%03u.kvi", i);
        areas.push_back({name, map, {-4096, 4096, 4096, -4096}, {20, 20, 620, 460}, {0, 0}});
    }
    gx_data_bytes(&d, gx_write_automap(areas));
    gx_data_string(&d, "end of demo data");
    return d;
}

// The code object: opaque bytes with a fixup of every kind patched into
// them, so the loader's relocation runs over the real file too.
static void demo_code(LeImageDesc *image)
{
    std::vector<u8> code(2 * PAGE_SIZE + 100);
    for (size_t i = 0; i < code.size(); i++) code[i] = (u8)(0xC3 ^ (i * 29));
    LeObjectDesc object{0, CODE_BASE, 0x2005, code, 3, {LE_PAGE_IN_FILE, LE_PAGE_IN_FILE, LE_PAGE_ZERO}};
    object.virtual_size = 3 * PAGE_SIZE;
    image->objects.push_back(object);
}

static void demo_code_fixups(LeImageDesc *image)
{
    auto fix = [&](u32 at, u8 kind, u32 object, u32 target) {
        image->fixups.push_back(le_internal_fixup(*image, CODE_OBJECT, at, kind, object, target));
    };
    fix(0x10, SRC_OFFSET32, DATA_OBJECT, 0x40);
    fix(0x20, SRC_RELATIVE32, CODE_OBJECT, 0x1000);
    fix(0x30, SRC_OFFSET16, DATA_OBJECT, 0x10);
    fix(0x40, SRC_FAR32, DATA_OBJECT, 0x20);
    fix(0x50, SRC_FAR16, CODE_OBJECT, 0x30);
    fix(0x60, SRC_BYTE, DATA_OBJECT, 0x7F);
    fix(0x70, SRC_SELECTOR, DATA_OBJECT, 0);
    // One record with three sources and an additive.
    LeFixupDesc list = le_internal_fixup(*image, CODE_OBJECT, 0x100, SRC_OFFSET32 | SRC_LIST, DATA_OBJECT, 0x200);
    list.flags |= 0x04;
    list.additive = 8;
    list.sources = {0x100, 0x108, 0x110};
    image->fixups.push_back(list);
    // A source that starts before its page: it patches the previous page's end.
    LeFixupDesc straddle = le_internal_fixup(*image, CODE_OBJECT, PAGE_SIZE, SRC_OFFSET32, DATA_OBJECT, 0x80);
    straddle.sources = {-2};
    image->fixups.push_back(straddle);
    // Imported targets: by ordinal, by name, and an entry-table reference.
    image->fixups.push_back({1, SRC_OFFSET32, 0x01, {0x200}, 1, 17, 0});
    image->fixups.push_back({1, SRC_OFFSET32, 0x02, {0x210}, 1, 0x40, 0});
    image->fixups.push_back({2, SRC_FAR32, 0x03, {0x20}, 2, 0, 0});
}

static std::vector<u8> demo_game_exe_bytes()
{
    LeImageDesc image{};
    image.page_size = PAGE_SIZE;
    image.mz_stub = true;
    // The stub's message, and a "Dagger" too near the start to be the table.
    image.stub_text = std::string("This program needs a 32-bit DOS extender.\r\n$", 45) + std::string("\0Dagger\0", 8);
    image.eip_object = CODE_OBJECT;
    image.eip = 0x10;
    image.esp_object = STACK_OBJECT;
    image.esp = STACK_SIZE;
    demo_code(&image);
    GxData strings{STRINGS_BASE, {}, {}};
    gx_data_string(&strings, "creature codes");
    GxData data = demo_data(&strings);
    image.objects.push_back({0, DATA_BASE, 0x2003, data.bytes, 0, {}});
    image.objects.push_back({STACK_SIZE, STACK_BASE, 0x2003, {}, 0, {}});
    image.objects.push_back({0, STRINGS_BASE, 0x2001, strings.bytes, 0, {}});
    demo_code_fixups(&image);
    gx_data_add_fixups(data, DATA_OBJECT, &image);
    return le_write(image, nullptr);
}

void demo_write_game_exe(DemoOutput *out)
{
    demo_write(out, "GAME.EXE", demo_game_exe_bytes());
}

std::vector<std::string> demo_item_models()
{
    std::vector<std::string> models;
    for (const ItemLine &item : ITEMS)
        if (item.model) models.push_back(item.model);
    return models;
}

std::vector<std::string> demo_hand_models()
{
    return std::vector<std::string>(std::begin(HAND_MODELS), std::end(HAND_MODELS));
}

std::vector<u8> demo_spell_record(u32 index)
{
    return gx_write_spell_record(demo_spell(index));
}
