/*
 * Walks a talk through the text table: the control table names an opening row, replies whose
 * conditions hold are gathered from the rows below it, and choosing one sets a variable, yields
 * actions and moves to the next row, where gathering starts again. dialogue_start has to run
 * first, since it resets the Conversation the other calls read. Names are looked up by hash, in
 * the speaker's locals before the globals, so a variable set by one reply can change which replies
 * come next. History and choices refer to the tables by pointer and row, so the table text must
 * stay in place during a talk.
 */
#include "world/dialogue.h"

#include <cstdio>
#include <cstring>

#include "core/strings.h"

// Text-table columns.
static constexpr u32 COL_ID = 1;       // row id; in the text table also the voice's name
static constexpr u32 COL_LINE = 2;     // the spoken line; in the control table the node's name
static constexpr u32 COL_PARENT = 3;   // the node a reply belongs to
static constexpr u32 COL_CONDITION = 4;  // three conditions, 4..6
static constexpr u32 COL_REPLY = 7;
static constexpr u32 COL_NEXT = 8;
static constexpr u32 COL_ACTIONS = 9;
// Names the variable that choosing the reply sets to 1.
static constexpr u32 COL_SETS = 10;
static constexpr u32 CONDITIONS_PER_REPLY = 3;
// A reply belongs to a node when the fourth and fifth characters of their
// ids agree.
static constexpr u32 ID_KEY_AT = 3;
// The key is read at indexes 3 and 4, so a shorter id has no complete key to compare.
static constexpr u32 ID_MIN_LENGTH = 5;
static constexpr u32 TALK_ROWS_BY_VISIT = 3;

// Leading blanks and one '&' are skipped, letters are folded to upper case and the first blank
// ends the name, so "&Dagger" and "dagger" give the same hash. An empty name gives 0, the value
// that marks a free pair.
u32 script_name_hash(const char *name)
{
    const u8 *p = (const u8 *)name;
    while (*p && *p <= ' ') p++;
    if (*p == '&') p++;
    u32 h = 0;
    for (; *p > ' '; p++) {
        u8 c = *p;
        if (c >= 'a' && c <= 'z') c = (u8)(c - 'a' + 'A');
        // A rotation by four bits, not a plain shift, so the early characters of a long name still
        // count. "ab" gives 0x41 after 'A', then 0x410 + 0x42 = 0x452.
        h = ((h << 4) | (h >> 28)) + c;
    }
    return h;
}

void dialogue_vars_clear(StoryVars *vars)
{
    memset(vars, 0, sizeof *vars);
}

static StoryVar *global_find(StoryVars *vars, i32 hash)
{
    // The second bound keeps a count larger than the array from leading the search past its end.
    for (i32 i = 0; i < vars->global_count && i < (i32)STORY_GLOBALS; i++)
        if (vars->globals[i].hash == hash) return &vars->globals[i];
    return nullptr;
}

static StoryVar *global_find_or_add(StoryVars *vars, i32 hash)
{
    StoryVar *v = global_find(vars, hash);
    // Nothing is added for hash 0 or when the array is full; the caller then gets null and has to
    // cope with it.
    if (v || hash == 0 || vars->global_count < 0 || vars->global_count >= (i32)STORY_GLOBALS) return v;
    v = &vars->globals[vars->global_count++];
    v->hash = hash;
    v->value = 0;
    return v;
}

i32 story_var_get(const StoryVars *vars, const char *name)
{
    // The cast lets one search serve readers and writers; nothing is written through the pointer
    // here.
    StoryVar *v = global_find((StoryVars *)vars, (i32)script_name_hash(name));
    return v ? v->value : 0;
}

bool story_var_set(StoryVars *vars, const char *name, i32 value)
{
    StoryVar *v = global_find_or_add(vars, (i32)script_name_hash(name));
    if (!v) return false;
    v->value = value;
    return true;
}

static StoryVar *local_find(const Conversation *c, i32 hash)
{
    // Free locals carry hash 0, so a search for 0 would hand out an unused pair as if it were a
    // match.
    if (c->speaker_slot < 0 || c->speaker_slot >= (i32)STORY_SPEAKERS || hash == 0) return nullptr;
    StorySpeaker *s = &c->vars->speakers[c->speaker_slot];
    for (StoryVar &v : s->locals)
        if (v.hash == hash) return &v;
    return nullptr;
}

// A name's value: the speaker's local first, then the globals.
static i32 name_value(const Conversation *c, i32 hash)
{
    // A local hides a global of the same name even when its value is 0.
    if (StoryVar *v = local_find(c, hash)) return v->value;
    StoryVar *g = global_find(c->vars, hash);
    return g ? g->value : 0;
}

// The next token of a condition: characters from '!' on, blanks between.
static const char *next_token(const char *p, char *token, u32 size)
{
    while (*p && (u8)*p < '!') p++;
    u32 n = 0;
    while ((u8)*p >= '!') {
        // An over-long token is cut to the buffer, but p still runs past all of it, so the tail is
        // not taken for another token.
        if (n + 1 < size) token[n++] = *p;
        p++;
    }
    token[n] = 0;
    return p;
}

// Works strictly from left to right with no precedence: "&a or &b and &c" with a=1, b=0, c=0 is (1
// or 0) and 0, so false. Text without any value is true, which lets an empty condition cell pass.
// The last "and" or "or" stays in force until another one replaces it.
bool dialogue_condition(const Conversation *c, const char *text)
{
    bool result = true, have = false, negate = false, use_and = true;
    char token[STORY_NAME_MAX + 2];
    for (const char *p = text ? text : ""; *p;) {
        p = next_token(p, token, sizeof token);
        // Trailing blanks leave an empty token at the end of the text.
        if (!token[0]) break;
        bool is_value = token[0] == '&' || ascii_casecmp(token, "true") == 0;
        if (!is_value) {
            // Toggling makes "not not" cancel out; the next value uses the negation up.
            if (ascii_casecmp(token, "not") == 0) negate = !negate;
            else if (ascii_casecmp(token, "and") == 0) use_and = true;
            else if (ascii_casecmp(token, "or") == 0) use_and = false;
            continue;  // a bare name or any other word counts for nothing
        }
        bool v = token[0] == '&' ? name_value(c, (i32)script_name_hash(token)) != 0 : true;
        if (negate) v = !v;
        negate = false;
        // The first value replaces the initial true, otherwise a leading "or" would make the whole
        // condition true.
        if (!have) result = v;
        else result = use_and ? (result && v) : (result || v);
        have = true;
    }
    return result;
}

// Every &name of the condition that the speaker knows neither as a local nor
// as a global becomes a local of value 0.
static void declare_locals(Conversation *c, const char *text)
{
    if (c->speaker_slot < 0) return;
    StorySpeaker *s = &c->vars->speakers[c->speaker_slot];
    char token[STORY_NAME_MAX + 2];
    for (const char *p = text; *p;) {
        p = next_token(p, token, sizeof token);
        if (token[0] != '&') continue;
        i32 h = (i32)script_name_hash(token);
        // A name that is already a global stays one, so setting it later is seen by other speakers
        // too.
        if (h == 0 || local_find(c, h) || global_find(c->vars, h)) continue;
        for (StoryVar &v : s->locals) {
            if (v.hash != 0) continue;
            v.hash = h;
            v.value = 0;
            break;
        }
    }
}

static void history_add(Conversation *c, const char *line)
{
    // When full, the oldest entry is dropped and the other 63 move down, which puts the new line
    // at index 63.
    if (c->history_count == (i32)DIALOGUE_HISTORY) {
        memmove(c->history, c->history + 1, (DIALOGUE_HISTORY - 1) * sizeof c->history[0]);
        c->history_count--;
    }
    c->history[c->history_count++] = line;
    c->history_newest = c->history_count - 1;
}

// The counter stops at its maximum instead of wrapping, so a familiar creature kind never counts
// as new again. Speakers without a valid code are not counted.
static void visit(Conversation *c)
{
    if (c->creature_code < 0 || c->creature_code >= (i32)STORY_CREATURE_CODES) return;
    u8 *v = &c->vars->visits[c->creature_code];
    if (*v < STORY_VISITS_MAX) (*v)++;
}

static i32 speaker_slot_for(StoryVars *vars, i32 id)
{
    // Id 0 marks a free slot, so it can never own locals: such a speaker
    // reads and writes the globals only.
    if (id == 0) return -1;
    for (u32 i = 0; i < STORY_SPEAKERS; i++)
        if (vars->speakers[i].id == id) return (i32)i;
    for (u32 i = 0; i < STORY_SPEAKERS; i++) {
        if (vars->speakers[i].id == 0) {
            vars->speakers[i].id = id;
            return (i32)i;
        }
    }
    return (i32)STORY_SPEAKERS - 1;
}

// The opening node's name from the control table, or null.
bool dialogue_control_opens(const TalkTable *control)
{
    return talktable_find_row(control, 0, COL_ID, "talkcheck") >= 0 ||
           talktable_find_row(control, 0, COL_ID, "talktable") >= 0;
}

// A "talkcheck" block takes precedence, and its first true condition gives the node; if none
// holds, the result is null even when a "talktable" block exists. Without "talkcheck", the visit
// count picks the row, which may in turn ask for a random node.
static const char *opening_node(Conversation *c, RngState *rng)
{
    const TalkTable *t = &c->control;
    i32 check = talktable_find_row(t, 0, COL_ID, "talkcheck");
    if (check >= 0) {
        u32 end = (u32)check + 1;
        while (end < t->row_count && talktable_cell(t, end, COL_ID)[0]) end++;
        // All names in the block are declared before any condition is tested, because the test
        // returns at the first true row and would leave the names below it undeclared.
        for (u32 r = (u32)check + 1; r < end; r++) declare_locals(c, talktable_cell(t, r, COL_ID));
        for (u32 r = (u32)check + 1; r < end; r++)
            if (dialogue_condition(c, talktable_cell(t, r, COL_ID))) return talktable_cell(t, r, COL_LINE);
        return nullptr;
    }
    i32 table = talktable_find_row(t, 0, COL_ID, "talktable");
    if (table < 0) return nullptr;
    bool coded = c->creature_code >= 0 && c->creature_code < (i32)STORY_CREATURE_CODES;
    // The rows below the header are the first, second and third talk and
    // on; the count itself may reach STORY_VISITS_MAX.
    u32 seen = coded ? c->vars->visits[c->creature_code] : 0;
    // Visit counts 0, 1, 2 and 3 lead to the first, second, third and again the third row.
    if (seen > TALK_ROWS_BY_VISIT - 1) seen = TALK_ROWS_BY_VISIT - 1;
    u32 row = (u32)table + 1 + seen;
    if (row >= t->row_count) return nullptr;
    const char *name = talktable_cell(t, row, COL_LINE);
    // The word has to end after its ten characters; a longer name that merely begins with it is an
    // ordinary node name.
    if (ascii_ncasecmp(name, "GotoRandom", 10) != 0 || (u8)name[10] > ' ') return name[0] ? name : nullptr;
    i32 draw = rng_range(rng, 1, 100);
    // The search begins below the visit row, so a "random" block standing above it is not found.
    i32 random = talktable_find_row(t, row + 1, COL_ID, "random");
    if (random < 0) return nullptr;
    for (u32 r = (u32)random + 1; r < t->row_count && talktable_cell(t, r, COL_ID)[0]; r++)
        if (talktable_range_contains(talktable_cell(t, r, COL_ID), draw)) return talktable_cell(t, r, COL_LINE);
    return nullptr;
}

// Clears the whole Conversation, source included, so a caller that wants a file name in warnings
// sets source afterwards. vars and codes are kept as pointers and must outlive the talk. The
// speaker's slot is settled before the opening node is sought, since the conditions read and
// declare locals there.
DialogueStart dialogue_start(Conversation *c, StoryVars *vars, const CreatureCodes *codes, const TalkTable *control,
                             const TalkTable *text, i32 speaker_id, i32 creature_code, RngState *rng, char *reply,
                             u64 reply_size)
{
    memset(c, 0, sizeof *c);
    c->control = *control;
    c->text = *text;
    c->vars = vars;
    c->codes = codes;
    c->creature_code = creature_code;
    c->node = -1;
    if (reply && reply_size) reply[0] = 0;
    c->speaker_slot = speaker_slot_for(vars, speaker_id);

    const char *name = opening_node(c, rng);
    // Counted after the opening is picked, so the first talk still sees 0 visits; a talk that
    // opens nothing counts as well.
    visit(c);
    if (!name) return DIALOGUE_NOTHING;
    i32 node = talktable_find_row(text, 0, COL_ID, name);
    // A name that no row carries opens the talk at row 0 instead of failing.
    c->node = node < 0 ? 0 : node;
    const char *line = talktable_cell(text, (u32)c->node, COL_LINE);
    const char *p = line;
    bool quoted = false;
    while (*p && ((u8)*p <= ' ' || *p == '"')) {
        if (*p == '"') quoted = true;
        p++;
    }
    if (*p == '[') {
        // A one-line answer: "[[text]]", the brackets (and a closing quote)
        // cut off.
        u64 n = strlen(p), cut = quoted ? 3 : 2;
        // For "[[Hi]]" n is 6 and cut is 2, leaving 2 characters; with a closing quote n is 7 and
        // cut is 3, again leaving 2. Text too short for its brackets gives length 0 rather than
        // wrapping below zero.
        u64 len = n >= 2 + cut ? n - 2 - cut : 0;
        if (reply && reply_size) snprintf(reply, reply_size, "%.*s", (int)len, n >= 2 ? p + 2 : p + n);
        // Without a node the text and voice queries return null and dialogue_choose does nothing.
        c->node = -1;
        return DIALOGUE_ONE_LINE;
    }
    history_add(c, line);
    dialogue_collect_choices(c);
    return DIALOGUE_OPEN;
}

const char *dialogue_node_text(const Conversation *c)
{
    return c->node < 0 ? nullptr : talktable_cell(&c->text, (u32)c->node, COL_LINE);
}

const char *dialogue_node_voice(const Conversation *c)
{
    return c->node < 0 ? nullptr : talktable_cell(&c->text, (u32)c->node, COL_ID);
}

// Replies must stand directly below their node, because the scan ends at the first row with
// another key. Variables have to be set before this runs, as conditions are evaluated here and not
// when a choice is shown.
void dialogue_collect_choices(Conversation *c)
{
    c->choice_count = 0;
    if (c->node < 0) return;
    const TalkTable *t = &c->text;
    const char *id = talktable_cell(t, (u32)c->node, COL_ID);
    if (strlen(id) < ID_MIN_LENGTH) return;
    for (u32 r = (u32)c->node + 1; r < t->row_count; r++) {
        const char *parent = talktable_cell(t, r, COL_PARENT);
        if (strlen(parent) < ID_MIN_LENGTH || memcmp(parent + ID_KEY_AT, id + ID_KEY_AT, 2) != 0) break;
        bool ok = true;
        for (u32 k = 0; k < CONDITIONS_PER_REPLY && ok; k++) ok = dialogue_condition(c, talktable_cell(t, r, COL_CONDITION + k));
        // Row numbers are stored, so choice i is the i-th reply on offer and not the i-th in the
        // table. Replies beyond the array are dropped.
        if (ok && c->choice_count < (i32)DIALOGUE_CHOICES) c->choices[c->choice_count++] = (i32)r;
    }
}

const char *dialogue_choice_text(const Conversation *c, i32 i)
{
    if (i < 0 || i >= c->choice_count) return "";
    return talktable_cell(&c->text, (u32)c->choices[i], COL_REPLY);
}

// The first word of a cell, '&' skipped, at most STORY_NAME_MAX characters.
static void first_word(const char *cell, char *word, u32 size)
{
    const char *p = cell;
    while (*p && (u8)*p <= ' ') p++;
    if (*p == '&') p++;
    u32 n = 0;
    while ((u8)*p > ' ' && n < STORY_NAME_MAX && n + 1 < size) word[n++] = *p++;
    word[n] = 0;
}

// The next node of a reply: a name, or "range:name" alternatives drawn for.
static void next_node_name(const char *cell, RngState *rng, char *name, u32 size)
{
    if (!strchr(cell, ':')) {
        first_word(cell, name, size);
        return;
    }
    // One draw serves all alternatives, so their ranges share out the same 1 to 100.
    i32 draw = rng_range(rng, 1, 100);
    char token[128];
    for (const char *p = cell; *p;) {
        p = next_token(p, token, sizeof token);
        char *colon = strchr(token, ':');
        if (!colon) continue;
        *colon = 0;
        if (!talktable_range_contains(token, draw)) continue;
        snprintf(name, size, "%.*s", (int)DIALOGUE_NODE_NAME_MAX, colon + 1);
        return;
    }
    // A draw that falls into none of the ranges ends the talk.
    snprintf(name, size, "end");
}

// The order matters: the variable is set before the next node's replies are gathered, so their
// conditions already see it. At most capacity actions are written to out.
u32 dialogue_choose(Conversation *c, i32 i, RngState *rng, DialogueAction *out, u32 capacity)
{
    if (c->node < 0 || i < 0 || i >= c->choice_count) return 0;
    const TalkTable *t = &c->text;
    u32 row = (u32)c->choices[i];
    history_add(c, talktable_cell(t, row, COL_REPLY));

    char word[STORY_NAME_MAX + 1];
    first_word(talktable_cell(t, row, COL_SETS), word, sizeof word);
    if (word[0]) {
        i32 h = (i32)script_name_hash(word);
        StoryVar *v = local_find(c, h);
        // A name the speaker holds as a local stays private to that speaker; otherwise a global is
        // set, or nothing when the globals are full.
        if (!v) v = global_find_or_add(c->vars, h);
        if (v) v->value = 1;
    }

    u32 count = dialogue_parse_actions(talktable_cell(t, row, COL_ACTIONS), c->codes, out, capacity, c->source);
    // Looks at the actions that were written, so one cut off by capacity does not count. The mark
    // stays until the next dialogue_start.
    for (u32 k = 0; k < count; k++)
        if (out[k].kind == DLG_ACT_KILL) c->kill = 1;

    char next[DIALOGUE_NODE_NAME_MAX + 1];
    next_node_name(talktable_cell(t, row, COL_NEXT), rng, next, sizeof next);
    c->choice_count = 0;
    // An empty name, "end" and a name not in the table all close the talk, unlike the opening,
    // which falls back to row 0.
    i32 node = next[0] && ascii_casecmp(next, "end") != 0 ? talktable_find_row(t, 0, COL_ID, next) : -1;
    c->node = node;
    if (node >= 0) {
        // The speaker's new line joins the history beside the player's reply.
        history_add(c, talktable_cell(t, (u32)node, COL_LINE));
        dialogue_collect_choices(c);
    }
    return count;
}
