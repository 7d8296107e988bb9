/*
 * Turns the command line into an AppOptions record and hands out the two help texts.
 * options_default must run first, because options_parse writes just the fields its arguments name
 * and leaves the others as they were. The parser matches each argument against a table of flags,
 * then a table of plain text values, then four options whose values need a check or conversion.
 * Text values are stored as pointers into argv, or to the environment string for data_dir, so
 * those strings have to outlive the record.
 */
#include "frontend/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Written by hand, apart from the tables options_parse matches against: a new option, race code or
// default has to be changed here as well. The window size, for instance, is repeated from
// options_default.
static const char USAGE_TEXT[] =
    "usage: velmorane [-d install-dir] [options]\n"
    "  -d, --data DIR      the Korvanath installation (default: KV_DATA_DIR; without either,\n"
    "                      a startup screen asks for it and remembers it)\n"
    "  --no-intro          skip the intro video\n"
    "  --level NAME        go straight into a level, e.g. l1.kv6\n"
    "  --mute              no sound\n"
    "  --fixed-ambience    ambient sounds from a random nearby node (the original picks a\n"
    "                      fixed node, usually out of earshot)\n"
    "  --size WxH          window size (default 1280x960)\n"
    "  --screenshot FILE   save the screen as PNG after 3 s and quit (for testing)\n"
    "  --inventory         open the inventory screen at the start (for testing)\n"
    "  --level-up N        open the level-up screen with level N's points at the start (testing)\n"
    "  --no-monsters       no monsters (their loot lies where they would have been)\n"
    "  --female            with --level: a female character (default male)\n"
    "  --name NAME         with --level: the character's name (default Adventurer)\n"
    "  --race RACE         with --level: the character's race: aw br no hi dk wd (Ashwarden,\n"
    "                      Calvaran, Skerrin, Aurelin, Umbrith, Fernkin; default br)\n"
    "  --keys LAYOUT       modern (default) or original (the game's own defaults)\n"
    "  --spells LIST       with --level: spells known at the start: numbers, or all\n"
    "  --load SAVE         start from a saved game: the original game's slot 0-9 (the install's\n"
    "                      SAVE0-SAVE9), an original save folder, or one of ours (GAME.KVS)\n"
    "  --saves DIR         where our saved games and classes go (default: the user's data folder)\n"
    "  --give LIST         with --level: items carried, by base item number, e.g. 9,22,2,24\n"
    "                      for a long bow, arrows, a long sword and a helmet: the first weapon\n"
    "                      is wielded, the next is the secondary, the rest worn (for testing)\n"
    "\n"
    "Any key skips the intro; on the title, Enter = Single Player, Esc = Exit.\n"
    "Single Player makes the character: New Game, then the name, sex, race, face and\n"
    "class (an existing one or a new one), changed in the CharacterMaker; Done plays.\n"
    "In a level, click to capture the mouse; the mouse looks around and the left button\n"
    "uses what's under the crosshair; hold the right button and move the mouse to swing\n"
    "your weapon (down chops, across slashes, up thrusts); with a bow, press it to shoot.\n"
    "The switch key swaps the weapon in hand for the secondary one. Hold the jump key to\n"
    "charge a jump (the pointer shows where you'll land), release to jump. Sneak toggles\n"
    "slow movement.\n";

static const char KEY_HELP_TEXT[] =
    "F12 opens the spell book: pick a spell, click its icon, delivery, element and\n"
    "detonation to change them, press F1-F8 to give it a hot key, Cast to cast it.\n"
    "In play F1-F8 cast; a touch spell goes with the next use of a monster, a ranged one\n"
    "with the right button.\n"
    "Use a monster within reach, or an NPC, to talk: click a reply; Exit when it's over.\n"
    "Using an item or container opens the inventory: drag items between the lists,\n"
    "double-click a container to open it (its box to go back), drop items on the\n"
    "character to equip them, drag them off to take them off, double-click a book to\n"
    "read it or a potion to drink it; Esc or Exit to close.\n"
    "The bar at the bottom shows health (blue), spell points (yellow) and the compass.\n"
    "Hold Enter for the cursor and click it: the face opens the character sheet (F9),\n"
    "the books the spell book and the automap (F11), the chest the inventory, the gears\n"
    "the options (Esc), the compass lists the hot keys, ? shows help. Tab hides the bar.\n"
    "The options' Save picks a slot and takes a name; Load shows your saves, Page Down\n"
    "the original game's. Screen Size shrinks the view and picks the resolution;\n"
    "Controls sets the keys (click a box, press a key or button), the mouse and the turn\n"
    "rate. Both are kept in settings.ini in your data folder (--keys keeps its layout).\n"
    "Controls' Cursor movement leaves the mouse free: hold the left button over the view\n"
    "to go where the arrow points (forward at the top, turning at the sides, stepping\n"
    "back or aside at the bottom); in the centre (the cross) a click uses.\n"
    "In water, up/down rise and dive; the bar at the right is your breath. Use a boat or\n"
    "the balloon to get in; the sideways keys turn a boat, up/down move the balloon, and\n"
    "the leave key gets you out.\n"
    "  modern:   W A S D move, Space jump, C duck, Ctrl sneak, E use, I or F10 inventory,\n"
    "            Q switch weapon, PgUp/PgDn (R/V) up/down, X leave a boat\n"
    "  original: arrows move, Alt jump, Delete/End turn, Insert/Home look, S sneak,\n"
    "            Space + mouse back duck, A switch weapon, PgUp/PgDn up/down, F10 inventory,\n"
    "            D leave a boat\n"
    "  both:     L lantern, F fly (Shift faster), G classic/enhanced rendering, M sound,\n"
    "            Esc options (End Game goes back to the title)\n";

// The codes --race accepts, matched exactly and in lower case, so "BR" is refused. USAGE_TEXT
// lists the same six in the same order.
static const char *const RACE_CODES[] = {"aw", "br", "no", "hi", "dk", "wd"};

void options_default(AppOptions *o, const char *env_data_dir)
{
    // Has to come before the assignments below, which it would otherwise wipe out. It leaves the
    // flags and level_up at 0 and the text options null, so a null race or level means the option
    // was not given.
    memset(o, 0, sizeof *o);
    o->data_dir = env_data_dir;
    o->width = 1280;
    o->height = 960;
}

const char *options_usage_text()
{
    // Static storage: the pointer stays valid for the whole run and must not be freed.
    return USAGE_TEXT;
}

const char *options_key_help_text()
{
    return KEY_HELP_TEXT;
}

static bool race_is_known(const char *code)
{
    for (const char *known : RACE_CODES)
        if (strcmp(code, known) == 0) return true;
    return false;
}

// One side of WxH: decimal digits up to the stop character, read without
// overflow and held to what a window can be.
static bool parse_side(const char **text, char stop, i32 *side)
{
    // Works on a copy of the caller's position, so *text and *side change only on success.
    const char *p = *text;
    u64 v = 0;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (u64)(*p - '0');
        // Tested after each digit, so v never grows past 163849 (16384 * 10 + 9) before the loop
        // gives up, however long the number is. Leading zeros pass: "0064" reads as 64.
        if (v > (u64)APP_MAX_WINDOW_SIDE) return false;
    }
    // The digits must run right up to the stop character. With stop 0 that is the end of the
    // string, so "960px" fails; the position then stays on the terminator instead of stepping past
    // it.
    if (*p != stop || v < (u64)APP_MIN_WINDOW_SIDE) return false;
    *side = (i32)v;
    *text = p + (stop ? 1 : 0);
    return true;
}

static bool parse_size(const char *text, i32 *w, i32 *h)
{
    // Both sides are read into locals first, so a bad second side as in "1280x" leaves the width
    // and height as they were. "800x600" gives a = 800, moves text to "600", then gives b = 600.
    i32 a = 0, b = 0;
    if (!parse_side(&text, 'x', &a) || !parse_side(&text, 0, &b)) return false;
    *w = a;
    *h = b;
    return true;
}

OptionsResult options_parse(AppOptions *o, int argc, char **argv)
{
    // Options that take a value, each with the field it fills.
    struct ValueOption {
        const char *name;
        const char **field;
    };
    // Built on each call because the entries hold addresses inside this caller's record. Two
    // spellings may share a field, as -d and --data do; when an option is repeated, the last value
    // wins.
    const ValueOption value_options[] = {
        {"-d", &o->data_dir},       {"--data", &o->data_dir},   {"--level", &o->level},
        {"--screenshot", &o->screenshot}, {"--spells", &o->spells}, {"--give", &o->give},
        {"--load", &o->load},       {"--saves", &o->saves},     {"--name", &o->name},
    };
    struct FlagOption {
        const char *name;
        u8 *field;
    };
    const FlagOption flag_options[] = {
        {"-h", &o->help},           {"--help", &o->help},
        {"--no-intro", &o->no_intro}, {"--mute", &o->mute},
        {"--fixed-ambience", &o->fixed_ambience}, {"--inventory", &o->inventory},
        {"--no-monsters", &o->no_monsters}, {"--female", &o->female},
    };

    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        bool matched = false;
        for (const FlagOption &f : flag_options) {
            if (strcmp(arg, f.name) == 0) {
                *f.field = 1;
                matched = true;
                break;
            }
        }
        if (matched) continue;

        bool takes_value = false;
        for (const ValueOption &v : value_options)
            if (strcmp(arg, v.name) == 0) takes_value = true;
        // These names need their own branch in the chain below. A name added there but not here is
        // refused as unknown; one added here without a branch reaches the final else, matches
        // nothing and has its value dropped.
        bool special = strcmp(arg, "--level-up") == 0 || strcmp(arg, "--race") == 0 ||
                       strcmp(arg, "--keys") == 0 || strcmp(arg, "--size") == 0;
        // Help asked for earlier outranks a bad argument: "--help --bogus" gives OPTIONS_HELP,
        // while "--bogus --help" gives OPTIONS_BAD because the parse ends before it sees --help.
        if (!takes_value && !special) return o->help ? OPTIONS_HELP : OPTIONS_BAD;
        if (i + 1 >= argc) return o->help ? OPTIONS_HELP : OPTIONS_BAD;
        // Steps over the value so the loop goes on with the next option. The value is taken
        // whatever it looks like: "--level --mute" names a level "--mute" and does not mute.
        const char *value = argv[++i];

        bool ok = true;
        if (strcmp(arg, "--level-up") == 0) {
            // Text that does not start with a number gives 0, the same as leaving the option out.
            o->level_up = atoi(value);
        } else if (strcmp(arg, "--race") == 0) {
            ok = race_is_known(value);
            if (ok) o->race = value;
        } else if (strcmp(arg, "--keys") == 0) {
            ok = strcmp(value, "original") == 0 || strcmp(value, "modern") == 0;
            if (ok) {
                // original_layout is 0 both for "modern" and when --keys is absent; keys_given
                // tells the two apart.
                o->keys_given = 1;
                o->original_layout = strcmp(value, "original") == 0;
            }
        } else if (strcmp(arg, "--size") == 0) {
            ok = parse_size(value, &o->width, &o->height);
        } else {
            for (const ValueOption &v : value_options)
                if (strcmp(arg, v.name) == 0) *v.field = value;
        }
        if (!ok) return o->help ? OPTIONS_HELP : OPTIONS_BAD;
    }
    // A help flag does not end the loop, so the arguments after it are still read into the record
    // before help is reported.
    return o->help ? OPTIONS_HELP : OPTIONS_RUN;
}
