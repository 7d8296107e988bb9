/*
 * Runs a conversation from opening to close. talkscreen_start opens the session, events pick
 * replies or ask to close, and each draw voices the line, moves the head and paints the text. The
 * steps meet in TalkscreenState: a start or a choice sets new_line, the next draw voices that
 * line, and the outcome decides talking, which selects the next animation. Drawing also records
 * where each reply stands, and the mouse code reads those spans, so clicks match the replies as
 * last drawn. While open is 0, events and draws do nothing.
 */
#include "frontend/talk_screen.h"

#include <cstdio>
#include <cstring>

#include "core/strings.h"
#include "frontend/ui.h"
#include "gamedata/gx_messages.h"

static constexpr u64 SPEAK_WITHOUT_VOICE_MS = 4000;
static constexpr u32 DEFAULT_FRAME_MS = 71;
static constexpr u32 FRAME_ROUNDS = 8;  // frames caught up at most in one draw
static constexpr u64 RESYNC_AFTER_MS = 1000;
static constexpr const char *END_BANNER = "[ END OF DIALOG ]";
static constexpr const char *COVER_IMAGE = "covr00.kvi";
// Lines the game's own recordings leave unvoiced.
static constexpr const char *SILENT_VOICES[] = {"jm1a11", "jm1a21"};
static constexpr u32 FONT_LINE = 8, FONT_REPLY = 7, FONT_HISTORY = 5;  // FONT0009, FONT0008, FONT0006
static constexpr i32 LINE_X = 320, LINE_Y = 5, LINE_W = 639;
static constexpr i32 BANNER_Y = 15;
static constexpr i32 TEXT_GAP = 3;  // between the talk's text and the messages under it
static constexpr i32 REPLY_X = 480, REPLY_W = 300, REPLY_Y = 100, REPLY_GAP_LINES = 2, REPLY_BOTTOM_INSET = 5;
static constexpr i32 REPLY_DEFAULT_LINE_H = 10;
static constexpr i32 HOVER_X = 320, HOVER_W = 320;
static constexpr u32 HOVER_COLOUR = 0xC00000FFu;
static constexpr i32 HISTORY_X = 272, HISTORY_Y = 398, HISTORY_W = 456;

enum TalkAction : i32 {
    TALK_REPLIES,
    TALK_HISTORY_BACK,
    TALK_HISTORY_ON,
    TALK_EXIT,
};
static const UiRegion TALK_REGIONS[] = {
    {320, 100, 639, 370, TALK_REPLIES},
    {537, 386, 558, 427, TALK_HISTORY_BACK},
    {537, 432, 558, 472, TALK_HISTORY_ON},
    {584, 425, 631, 474, TALK_EXIT},
};
static constexpr u32 TALK_REGION_COUNT = sizeof TALK_REGIONS / sizeof TALK_REGIONS[0];

static Conversation *conv(TalkscreenState *t) { return &t->session.conversation; }

static void stop_voice(const DialogueContext *ctx)
{
    if (ctx && ctx->voice_stop) ctx->voice_stop(ctx->user);
}

// The record cleared but for who was talked to.
static void clear_keeping_speaker(TalkscreenState *t)
{
    u32 kind = t->speaker_kind;
    i32 index = t->speaker_index;
    char name[TALK_SPEAKER_NAME];
    memcpy(name, t->speaker, sizeof name);
    // Session and arena are released while the record still holds their pointers; the memset below
    // wipes them.
    talk_session_end(&t->session);
    arena_free(&t->flc_arena);
    memset(t, 0, sizeof *t);
    t->hovered = -1;
    t->speaker_kind = kind;
    t->speaker_index = index;
    memcpy(t->speaker, name, sizeof name);
}

// Frees nothing, so it is for a record that holds no session or animation yet; talkscreen_end
// clears a used one.
void talkscreen_reset(TalkscreenState *t)
{
    memset(t, 0, sizeof *t);
    t->hovered = -1;
}

void talkscreen_end(TalkscreenState *t, const DialogueContext *ctx)
{
    if (t->open) stop_voice(ctx);
    clear_keeping_speaker(t);
}

static bool anim_exists(const DialogueContext *ctx, const char *prefix, const char *kind, i32 n)
{
    char name[32];
    snprintf(name, sizeof name, "%s%s%02d.FLC", prefix, kind, n);
    return ctx->flc_archive && kva_find_name(ctx->flc_archive, name);
}

static i32 anim_count(const DialogueContext *ctx, const char *prefix, const char *kind)
{
    i32 count = 0;
    // The highest number decides, not how many files there are: with 00 and 02 present the result
    // is 3, and a later pick of 1 finds no file.
    for (i32 n = 0; n < (i32)TALKSCREEN_ANIMS; n++)
        if (anim_exists(ctx, prefix, kind, n)) count = n + 1;
    return count;
}

DialogueStart talkscreen_start(TalkscreenState *t, const DialogueContext *ctx, StoryVars *vars,
                               const CreatureCodes *codes, const TalkSpeaker *speaker, i32 speaker_id, u8 female,
                               char *text, u64 text_size)
{
    talkscreen_end(t, ctx);
    if (text && text_size) text[0] = 0;
    if (!ctx->txt_archive) return DIALOGUE_NOTHING;
    DialogueStart r = talk_session_start(&t->session, ctx->txt_archive, vars, codes, speaker, speaker_id, female,
                                         ctx->rng, text, text_size);
    if (r != DIALOGUE_OPEN) return r;
    t->open = 1;
    snprintf(t->speaker, sizeof t->speaker, "%s", speaker->name);
    for (u32 i = 0; i < 2; i++) {
        char ch = speaker->anim_prefix[i];
        t->flc_prefix[i] = ch >= 'a' && ch <= 'z' ? (char)(ch - 'a' + 'A') : ch;
    }
    t->flc_prefix[2] = 0;
    t->talk_count = anim_count(ctx, t->flc_prefix, "TALK");
    t->wait_count = anim_count(ctx, t->flc_prefix, "WAIT");
    t->hovered = -1;
    t->end_posted = 0;
    t->new_line = 1;
    t->talking = 1;
    talkscreen_load_anim(t, ctx, "TALK", 0);
    return r;
}

// anim_playing goes to 0 first and back to 1 only at the end, so each early return leaves the head
// stopped. The archive lookup comes before the arena is freed, which keeps the previous
// animation's memory when the new one is missing.
void talkscreen_load_anim(TalkscreenState *t, const DialogueContext *ctx, const char *kind, i32 n)
{
    t->anim_playing = 0;
    char name[32];
    snprintf(name, sizeof name, "%s%s%02d.FLC", t->flc_prefix, kind, n);
    const KvaEntry *entry = ctx->flc_archive ? kva_find_name(ctx->flc_archive, name) : nullptr;
    if (!entry) return;
    arena_free(&t->flc_arena);
    arena_init(&t->flc_arena, 0);
    t->frame_rgba = nullptr;
    u8 *bytes = nullptr;
    u64 length = 0;
    if (kva_read(ctx->flc_archive, entry, &t->flc_arena, &bytes, &length) != STATUS_OK) return;
    if (flc_open(bytes, length, &t->flc_header) != STATUS_OK) return;
    if (t->flc_header.width > TALKSCREEN_HEAD_MAX_W || t->flc_header.height > TALKSCREEN_HEAD_MAX_H) return;
    if (flc_init(&t->flc, &t->flc_header, &t->flc_arena) != STATUS_OK) return;
    u64 size = (u64)t->flc_header.width * t->flc_header.height * 4;
    t->frame_rgba = (u8 *)arena_alloc(&t->flc_arena, size, 16);
    if (!t->frame_rgba) return;
    t->anim_playing = 1;
    // The first frame is due at once, so a switch inside advance_head can decode it in the same
    // draw.
    t->next_frame_ms = ctx->ticks_ms;
}

bool talkscreen_may_end(const TalkscreenState *t)
{
    const Conversation *c = &t->session.conversation;
    return c->node < 0 || c->choice_count == 0;
}

// Checks k for both callers: a click between replies arrives as -1 and a digit may exceed the
// replies on offer; both are ignored. The next draw then voices the line the engine moved to.
static TalkscreenResult choose(TalkscreenState *t, const DialogueContext *ctx, i32 k, DialogueAction *actions,
                               u32 *count)
{
    Conversation *c = conv(t);
    if (c->node < 0 || k < 0 || k >= c->choice_count) return TALKSCREEN_NONE;
    *count = dialogue_choose(c, k, ctx->rng, actions, TALKSCREEN_ACTIONS);
    t->new_line = 1;
    t->hovered = -1;
    return TALKSCREEN_REPLY;
}

// The reply whose lines, as last drawn, hold y; -1 none.
static i32 reply_at(const TalkscreenState *t, i32 y)
{
    const Conversation *c = &t->session.conversation;
    for (i32 i = 0; i < c->choice_count && i < (i32)DIALOGUE_CHOICES; i++)
        if (t->reply_top[i] <= y && y <= t->reply_bottom[i]) return i;
    return -1;
}

TalkscreenResult talkscreen_handle_event(TalkscreenState *t, const DialogueContext *ctx, const SDL_Event *e, i32 x,
                                         i32 y, DialogueAction *actions, u32 *count)
{
    *count = 0;
    if (!t->open) return TALKSCREEN_NONE;
    Conversation *c = conv(t);
    if (e->type == SDL_EVENT_KEY_DOWN) {
        // A held digit would otherwise go on choosing replies in the lines that follow.
        if (e->key.repeat) return TALKSCREEN_NONE;
        if (e->key.key == SDLK_ESCAPE) return talkscreen_may_end(t) ? TALKSCREEN_END : TALKSCREEN_NONE;
        // The digit keys have consecutive codes, so 1 gives reply 0 and 9 gives reply 8.
        if (e->key.key >= SDLK_1 && e->key.key <= SDLK_9) return choose(t, ctx, (i32)(e->key.key - SDLK_1), actions, count);
        return TALKSCREEN_NONE;
    }
    i32 at = ui_region_at(TALK_REGIONS, TALK_REGION_COUNT, x, y);
    if (e->type == SDL_EVENT_MOUSE_MOTION) {
        t->hovered = at == TALK_REPLIES ? reply_at(t, y) : -1;
        return TALKSCREEN_NONE;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return TALKSCREEN_NONE;
    switch (at) {
    case TALK_REPLIES:
        return choose(t, ctx, reply_at(t, y), actions, count);
    case TALK_HISTORY_BACK:
        if (c->history_newest > 0) c->history_newest--;
        return TALKSCREEN_NONE;
    case TALK_HISTORY_ON:
        if (c->history_newest + 1 < c->history_count) c->history_newest++;
        return TALKSCREEN_NONE;
    case TALK_EXIT:
        return talkscreen_may_end(t) ? TALKSCREEN_END : TALKSCREEN_NONE;
    default:
        return TALKSCREEN_NONE;
    }
}

static bool voice_is_silent(const char *voice)
{
    // Only the listed length is compared and case is ignored, so "JM1A11.WAV" matches "jm1a11".
    for (const char *s : SILENT_VOICES)
        if (ascii_ncasecmp(voice, s, strlen(s)) == 0) return true;
    return false;
}

// A new line is voiced once; without its voice it lasts a fixed time.
static void voice_line(TalkscreenState *t, const DialogueContext *ctx)
{
    Conversation *c = conv(t);
    if (!t->new_line || c->node < 0) return;
    // Cleared before the texts are looked at, so a line that lacks one is not tried again on each
    // draw.
    t->new_line = 0;
    const char *text = dialogue_node_text(c);
    const char *voice = dialogue_node_voice(c);
    if (!text || !voice) return;
    // voice_play is called only when the checks before it pass, so a line starting with "[[" or on
    // the silent list starts no sound. A voice that plays sets the deadline to 0 and leaves its
    // length to voice_playing; otherwise, at tick 10000, the line counts as spoken until 14000.
    if (strncmp(text, "[[", 2) != 0 && !voice_is_silent(voice) && ctx->voice_play && ctx->voice_play(ctx->user, voice))
        t->speak_until_ms = 0;
    else
        t->speak_until_ms = ctx->ticks_ms + SPEAK_WITHOUT_VOICE_MS;
    // A line whose head was missing starts with a fresh one rather than the
    // frozen last frame of the line before.
    if (!t->anim_playing && t->talk_count > 0) talkscreen_load_anim(t, ctx, "TALK", rng_range(ctx->rng, 0, t->talk_count - 1));
}

// The head's frames that are due; a finished animation is followed by a
// random talking or waiting one.
static void advance_head(TalkscreenState *t, const DialogueContext *ctx)
{
    const u64 now = ctx->ticks_ms;
    bool fresh = false;
    if (now >= t->next_frame_ms) {
        // Catches up after a slow draw, within a bounded number of rounds. With 71 ms frames,
        // next_frame_ms at 1000 and now at 1200, it decodes the frames due at 1000, 1071 and 1142
        // and stops at 1213. Loading a new animation uses up a round too, and a failed load ends
        // the loop through anim_playing.
        for (u32 round = 0; round < FRAME_ROUNDS && t->anim_playing && now >= t->next_frame_ms; round++) {
            u8 end = 0;
            bool shown_all = t->flc.frame_index >= t->flc_header.frames;
            // A frame that fails to decode counts as the end, so a damaged file gives way to
            // another animation. The frame test stands first and keeps the decoder from going past
            // the header's frame count.
            if (shown_all || flc_next_frame(&t->flc, &end) != STATUS_OK || end) {
                i32 n = t->talking ? t->talk_count : t->wait_count;
                if (n > 0) talkscreen_load_anim(t, ctx, t->talking ? "TALK" : "WAIT", rng_range(ctx->rng, 0, n - 1));
                continue;
            }
            u32 speed = t->flc_header.speed_ms ? t->flc_header.speed_ms : DEFAULT_FRAME_MS;
            // Added to the due time, not to now, so late draws do not slow the animation down.
            t->next_frame_ms += speed;
            fresh = true;
        }
    }
    if (!t->anim_playing) return;
    // After a pause the head goes on from now instead of racing.
    if (t->next_frame_ms + RESYNC_AFTER_MS < now) t->next_frame_ms = now;
    if (!fresh && t->flc.frame_index != 0) return;
    const u32 pixels = (u32)t->flc_header.width * t->flc_header.height;
    for (u32 i = 0; i < pixels; i++) {
        // Each pixel is an index into a palette of three bytes per colour: index 5 reads bytes 15
        // to 17.
        const u8 *rgb = &t->flc.palette[t->flc.pixels[i] * 3];
        u8 *out = &t->frame_rgba[i * 4];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = 255;
    }
    if (ctx->picture) picture_upload_rgba(ctx->picture, t->frame_rgba, t->flc_header.width, t->flc_header.height);
}

static const Font *font(const DialogueContext *ctx, u32 i) { return i < TALKSCREEN_FONTS ? ctx->fonts[i] : nullptr; }

// The y under a text whose last line stood at last_line: the messages go
// there while the talk is shown, so they never cover what is said.
static i32 below(const Font *f, i32 last_line)
{
    return last_line + (f ? overlay_text_line_height(f) : REPLY_DEFAULT_LINE_H) + TEXT_GAP;
}

static void draw_replies(TalkscreenState *t, const DialogueContext *ctx)
{
    Conversation *c = conv(t);
    // The replies are gathered anew on each draw; choice_count and the spans stored below then
    // describe the same list for the next event.
    dialogue_collect_choices(c);
    const Font *f = font(ctx, FONT_REPLY);
    const i32 line_h = f ? overlay_text_line_height(f) : REPLY_DEFAULT_LINE_H;
    i32 start = REPLY_Y;
    for (i32 i = 0; i < c->choice_count && i < (i32)DIALOGUE_CHOICES; i++) {
        i32 last = ui_text_wrapped(ctx->overlay, f, dialogue_choice_text(c, i), REPLY_X, start, REPLY_W);
        i32 next = last + REPLY_GAP_LINES * line_h;
        t->reply_top[i] = start;
        // A one-line reply at y 100 with line height 10 gives next 120 and a bottom of 115; rows
        // 116 to 119 belong to no reply. The highlight starts at 95 with a height of 21, ending at
        // the same 115.
        t->reply_bottom[i] = next - REPLY_BOTTOM_INSET;
        if (i == t->hovered)
            overlay_draw_rect_outline(ctx->overlay, HOVER_X, start - REPLY_BOTTOM_INSET, HOVER_W, next - start + 1,
                                      HOVER_COLOUR);
        start = next;
    }
}

// The order matters: voice_line sets the deadline that talking is computed from, and talking must
// be current before advance_head picks the next animation. The head is presented even without an
// overlay.
void talkscreen_update_draw(TalkscreenState *t, const DialogueContext *ctx, int w, int h)
{
    if (!t->open) return;
    voice_line(t, ctx);
    t->talking = ctx->voice_playing && ctx->voice_playing(ctx->user) ? 1 : ctx->ticks_ms < t->speak_until_ms;
    if (t->anim_playing) advance_head(t, ctx);
    if (ctx->picture) picture_present(ctx->picture, w, h);
    if (!ctx->overlay) return;
    overlay_clear(ctx->overlay);
    Conversation *c = conv(t);
    if (c->node < 0) {
        if (!t->end_posted) {
            // Set whether or not a message goes out, so the notice is tried once per talk and not
            // on each draw.
            t->end_posted = 1;
            const char *over = ctx->messages ? gx_message(ctx->messages, MESSAGE_TALK_OVER) : nullptr;
            if (over && over[0] && ctx->post_message) ctx->post_message(ctx->user, over);
        }
        const char *banner = ctx->messages ? gx_message(ctx->messages, MESSAGE_END_BANNER) : END_BANNER;
        if (!banner || !banner[0]) banner = END_BANNER;
        t->text_bottom = below(font(ctx, FONT_LINE),
                               ui_text_wrapped(ctx->overlay, font(ctx, FONT_LINE), banner, LINE_X, BANNER_Y, LINE_W));
        return;
    }
    const Image *cover = ui_image(ctx->resources, COVER_IMAGE);
    if (cover) overlay_draw_image(ctx->overlay, cover, 0, 0);
    t->text_bottom = below(font(ctx, FONT_LINE), ui_text_wrapped(ctx->overlay, font(ctx, FONT_LINE),
                                                                 dialogue_node_text(c), LINE_X, LINE_Y, LINE_W));
    draw_replies(t, ctx);
    if (c->history_newest >= 0 && c->history_newest < c->history_count)
        ui_text_wrapped(ctx->overlay, font(ctx, FONT_HISTORY), c->history[c->history_newest], HISTORY_X, HISTORY_Y,
                        HISTORY_W);
}

void talkscreen_voice_file(const char *name, char *out, u64 size)
{
    char stem[TALKSCREEN_VOICE_NAME_MAX + 1];
    u32 n = 0;
    // The unsigned comparison keeps bytes of 128 and more, which a signed char would make
    // negative, from ending the name. The input "ab12" in its double quotes, followed by a blank
    // and more, becomes AB12.WAV; a null name becomes .WAV.
    for (const char *p = name; p && *p && (u8)*p >= '!' && n < TALKSCREEN_VOICE_NAME_MAX; p++) {
        if (*p == '"') continue;
        stem[n++] = *p >= 'a' && *p <= 'z' ? (char)(*p - 'a' + 'A') : *p;
    }
    stem[n] = 0;
    snprintf(out, size, "%s.WAV", stem);
}
