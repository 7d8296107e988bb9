/*
 * Keeps the progress of each stage's scripted goal and tells when a stage may end.
 * special_stage_set clears the progress, special_use_object advances it by taking carried items
 * and reports locks, messages and triggers, and special_stage_end_reached reads the same state
 * afterwards. Items are reached only through the callbacks in SpecialItems, so the inventory
 * itself stays with the caller. The sigil functions work apart from the stage progress: a letter
 * read from the model name is stored in the object and later decides which carried stone opens it.
 */
#include "world/stage.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/strings.h"
#include "gamedata/gx_messages.h"

// Ignores case and accepts a null name as no match. The length test refuses a name shorter than
// the prefix.
static bool prefix(const char *name, const char *p)
{
    u64 n = strlen(p);
    return name && ascii_ncasecmp(name, p, n) == 0 && strlen(name) >= n;
}

static bool whole(const char *name, const char *w)
{
    return name && ascii_casecmp(name, w) == 0;
}

// Holds two messages and drops further ones. Two are needed when the last token of stage 6 is both
// taken and completes the stage.
static void message(SpecialUseResult *r, i32 id)
{
    if (r->message_count < 2) r->messages[r->message_count++] = id;
}

void special_stage_set(StageState *state, i32 stage)
{
    state->level_number = stage;
    state->script_progress = 0;
    state->script_done = 0;
}

// The counts, 6 and 5, match the limits in special_use_object: one texture for the empty counter
// and one for each piece. Other stages return 0 and leave out untouched.
u32 special_counter_textures(i32 stage, const char *out[SPECIAL_COUNTER_MAX])
{
    static const char *const STAGE1[] = {"1cnt01", "1cnt02", "1cnt03", "1cnt04", "1cnt05", "1cnt06"};
    static const char *const STAGE2[] = {"alta01", "alta02", "alta03", "alta04", "alta05"};
    u32 n = 0;
    if (stage == 1) {
        for (const char *t : STAGE1) out[n++] = t;
    } else if (stage == 2) {
        for (const char *t : STAGE2) out[n++] = t;
    }
    return n;
}

bool special_sigil_name(const char *model_name, u8 *letter)
{
    *letter = 0;
    if (!prefix(model_name, "sigil")) return false;
    // The prefix guarantees five characters, so index 5 is at worst the terminator, which fails
    // the letter test. "SigilB" gives 'b', while "sigil" and "sigil7" give false and a letter of
    // 0.
    u8 c = (u8)model_name[5];
    u8 f = ascii_fold(c);
    if (f < 'a' || f > 'z') return false;
    *letter = f;
    return true;
}

void special_object_make(SpecialObject *special, i32 object, u8 letter, const f32 position[3])
{
    memset(special, 0, sizeof *special);
    special->object = object;
    special->letter = letter;
    special->x = position[0];
    special->y = position[1];
    special->z = position[2];
    // Marks a sigil that has not been pushed yet; special_sigil_near relies on it to hurt on the
    // first push.
    special->last_frame = INT_MIN;
}

// Takes one item of the base, whatever its magic. It still returns true when there is no consume
// callback, so progress counts although nothing is removed.
static bool consume_first(const SpecialItems *items, i32 base)
{
    if (!items || !items->find_carried) return false;
    i32 item = items->find_carried(items->user, base, -1);
    if (item < 0) return false;
    if (items->consume) items->consume(items->user, item);
    return true;
}

static bool carries(const SpecialItems *items, i32 base, i32 magic)
{
    return items && items->find_carried && items->find_carried(items->user, base, magic) >= 0;
}

void special_use_object(SpecialUseResult *result, StageState *state, const SpecialItems *items,
                        const char *model_name, u8 locked, SpecialObjectState object_state, void *user)
{
    memset(result, 0, sizeof *result);
    result->locked = locked;
    // -1 says the counter has not changed; a piece taken replaces it with the new progress.
    result->counter_state = -1;
    const i32 stage = state->level_number;
    if (stage == 1 || stage == 2) {
        if (!locked) return;
        const u8 g = stage == 1 ? 6 : 5;
        // Stage 1 has g = 6: pieces are taken while c is 0 to 4, and the one at c = 4 makes the
        // progress 5 and completes the script, since 4 + 2 >= 6. Stage 2, with g = 5, completes on
        // its fourth piece.
        const u8 c = state->script_progress;
        // A full counter takes no more pieces: the piece stays with the player.
        if (c + 1 >= g) return;
        if (!consume_first(items, stage == 1 ? ITEM_BASE_STAGE1_PIECE : ITEM_BASE_STAGE2_PIECE)) return;
        const bool was_done = state->script_done;
        state->script_progress = (u8)(c + 1);
        result->counter_state = (i16)(c + 1);
        state->script_done = c + 2 >= g;
        if (!was_done && c + 2 >= g) result->use_trigger = 1;
    } else if (stage == 3) {
        if (prefix(model_name, "l2dr1") || prefix(model_name, "l2dr2")) {
            if (!state->script_done) {
                result->locked = 1;
                message(result, MESSAGE_STAGE_SEALED);
            } else {
                result->locked = 0;
            }
        } else if (prefix(model_name, "l2spool")) {
            result->locked = 1;
            if (state->script_done) return;
            bool levers = object_state && object_state(user, "l2but4") && object_state(user, "l2but05");
            // The levers are tested first, so that no token is lost while either is unset. The
            // third token, with before == 2, completes the script; the first two still answer that
            // it is not yet time.
            if (levers && consume_first(items, ITEM_BASE_SPOOL_TOKEN)) {
                u8 before = state->script_progress++;
                if (before == 2) {
                    state->script_done = 1;
                    result->use_trigger = 1;
                    message(result, MESSAGE_STAGE_DONE);
                    return;
                }
            }
            message(result, MESSAGE_STAGE_NOT_YET);
        }
    } else if (stage == 5) {
        if (prefix(model_name, "tempd")) {
            u32 n = items && items->count_carried ? items->count_carried(items->user, ITEM_BASE_STAGE5_TOKEN) : 0;
            // Six tokens are taken together or none at all: with five the door stays locked and
            // the player keeps them.
            if (n > 5) {
                for (int i = 0; i < 6; i++) consume_first(items, ITEM_BASE_STAGE5_TOKEN);
                result->use_trigger = 1;
            } else {
                result->locked = 1;
                message(result, MESSAGE_LOCKED);
            }
        }
    } else if (stage == 6) {
        if (prefix(model_name, "l6phone")) {
            result->locked = 1;
            // Once the calls are made the phone takes no more tokens.
            if (!state->script_done && consume_first(items, ITEM_BASE_STAGE6_TOKEN)) {
                u8 before = state->script_progress++;
                message(result, MESSAGE_TOKEN_TAKEN);
                if (before == 2) {
                    state->script_done = 1;
                    result->use_trigger = 1;
                    message(result, MESSAGE_STAGE_DONE);
                }
            } else {
                message(result, MESSAGE_NO_TOKEN);
            }
        }
    }
}

// Each stage has its own test, but a null info or model name refuses them all, even where only the
// lock is read.
bool special_stage_end_reached(const StageState *state, const StageEndInfo *info)
{
    if (!info || !info->model_name) return false;
    switch (state->level_number) {
    case 1: return prefix(info->model_name, "1zoom") && state->script_done && info->open_panels > 4;
    // Stage 2 is decided by the floor alone, not by whether its counter is full.
    case 2: return whole(info->floor_texture, "port03");
    case 3: return prefix(info->model_name, "l2a46") && whole(info->floor_texture, "black");
    case 4:
    case 5: return info->locked != 0;
    case 6: return info->locked != 0 && state->script_progress == 3;
    default: return false;
    }
}

bool special_stage1_finished(const StageState *state, u32 open_panels)
{
    return state->level_number == 1 && open_panels == 0;
}

bool special_carries_sigil_stone(const SpecialItems *items, u8 letter)
{
    // The letter's character code is added to the base magic, so 'b' adds 98 and each letter needs
    // its own stone.
    return carries(items, ITEM_BASE_SIGIL_STONE, SIGIL_STONE_MAGIC + letter);
}

// Returns 2 when a carried stone opens a sigil, 1 when a closed one is pushed against, and 0
// otherwise. With 0, *index may still name a sigil in sight, the last one found, or stay -1.
i32 special_sigil_near(SpecialObject *specials, u32 count, const SpecialItems *items, const f32 eye[3], i32 frame,
                       i32 *index, u8 *hurt)
{
    *index = -1;
    *hurt = 0;
    for (u32 i = 0; i < count; i++) {
        SpecialObject *s = &specials[i];
        if (s->opened) continue;
        f32 dx = eye[0] - s->x, dz = eye[2] - s->z;
        f32 d2 = dx * dx + dz * dz;
        // Distance is measured on the ground plane and height apart, so a sigil on another floor
        // is not noticed.
        if (d2 > SIGIL_SEEN_SQ || std::fabs(eye[1] - s->y) > SIGIL_HEIGHT) continue;
        *index = (i32)i;
        if (special_carries_sigil_stone(items, s->letter)) {
            // Opened sigils are skipped from now on, so each one reports 2 only once.
            s->opened = 1;
            return 2;
        }
        if (d2 <= SIGIL_PUSH_SQ) {
            // Hurts on the first frame of a push; a push that goes on
            // frame after frame hurts no more.
            *hurt = s->last_frame == INT_MIN || (i64)s->last_frame != (i64)frame - 1;
            s->last_frame = frame;
            return 1;
        }
    }
    return 0;
}
