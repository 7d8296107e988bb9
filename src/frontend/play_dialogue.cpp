/*
 * Runs a conversation from the speaker's first answer to the close. Starting it either posts a
 * line or leaves the talk screen open; events then go to the talk screen, and the actions of a
 * chosen reply are carried out on the world. The state lives in g_game.talkscreen, whose open flag
 * guards frame and close, while the DialogueContext is rebuilt for each call. An opened talk must
 * end through play_dialogue_close, which gives the mouse back.
 */
#include "frontend/play_dialogue.h"

#include "core/log.h"

#include "frontend/context.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/modes.h"

void play_dialogue_start(const TalkSpeaker *speaker, i32 speaker_id, u32 kind, u32 index)
{
    if (!g_game.txt_archive) return;
    // Refreshed first, so that the talk starts from what the player carries now.
    story_vars_from_inventory(&g_game.play.story, g_game.female, play_story_has_item, &g_game.play);
    DialogueContext ctx;
    context_build_dialogue(&ctx);
    char reply[512];
    DialogueStart r = talkscreen_start(&g_game.talkscreen, &ctx, &g_game.play.story,
                                       &g_game.play.talk_codes.creatures, speaker, speaker_id, g_game.female, reply,
                                       sizeof reply);
    // Kept for later: replies act on this speaker, and the close reports it to play_talk_ended.
    g_game.talkscreen.speaker_kind = kind;
    g_game.talkscreen.speaker_index = (i32)index;
    if (r == DIALOGUE_ONE_LINE && reply[0]) game_post_message(reply);
    if (r == DIALOGUE_DAMAGED) {
        log_message(LOG_WARN, "%s", reply);
        game_post_message(reply);
    }
    if (r != DIALOGUE_OPEN) return;
    if (!g_game.overlay) {
        // Nothing could show it: the talk ends where it began.
        talkscreen_end(&g_game.talkscreen, &ctx);
        return;
    }
    mouse_remember_release();
    play_clock_stop(&g_game.play);
    g_game.overlay_dirty = 1;
}

bool play_dialogue_open()
{
    return g_game.talkscreen.open != 0;
}

void play_dialogue_close()
{
    TalkscreenState *t = &g_game.talkscreen;
    if (!t->open) return;
    DialogueContext ctx;
    context_build_dialogue(&ctx);
    // This comes before talkscreen_end because it reads the kill flag and the speaker from the
    // session being ended.
    if (t->speaker_index >= 0)
        play_talk_ended(&g_game.play, t->speaker_kind, (u32)t->speaker_index, t->session.conversation.kill,
                        t->speaker);
    talkscreen_end(t, &ctx);
    mouse_restore();
    g_game.overlay_dirty = 1;
}

void play_dialogue_event(const SDL_Event *e)
{
    // Events without a position, such as keys, pass 0, 0.
    i32 x = 0, y = 0;
    if (e->type == SDL_EVENT_MOUSE_MOTION)
        input_window_to_virtual(g_game.window, e->motion.x, e->motion.y, &x, &y);
    else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_BUTTON_UP)
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, &x, &y);
    DialogueContext ctx;
    context_build_dialogue(&ctx);
    DialogueAction actions[TALKSCREEN_ACTIONS];
    u32 count = 0;
    TalkscreenResult r = talkscreen_handle_event(&g_game.talkscreen, &ctx, e, x, y, actions, &count);
    bool video = false;
    if (r == TALKSCREEN_REPLY) {
        TalkscreenState *t = &g_game.talkscreen;
        video = play_talk_actions(&g_game.play, t->speaker_kind, (u32)t->speaker_index, actions, count);
        g_game.overlay_dirty = 1;
    }
    // A true result from play_talk_actions closes the talk even if the reply did not end it.
    if (r == TALKSCREEN_END || video) play_dialogue_close();
}

bool play_dialogue_frame(int w, int h)
{
    if (!g_game.talkscreen.open || !g_game.overlay) return false;
    // Repeated every frame the screen is open, not just at the start.
    play_clock_stop(&g_game.play);
    DialogueContext ctx;
    context_build_dialogue(&ctx);
    talkscreen_update_draw(&g_game.talkscreen, &ctx, w, h);
    return true;
}
