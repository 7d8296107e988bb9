// The dialogue screen on the CPU canvas: starting a talk from archives made
// in the test, the line and replies where they belong and the replies' hit
// areas, keys, the history's arrows, the end, the voice and the talking
// head's timing.
#include "frontend/talk_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream.h"
#include "flc_writer.h"
#include "frontend/ui.h"
#include "kva_writer.h"
#include "talktable_writer.h"

namespace {

constexpr u32 WHITE = 0xFFFFFFFFu;

std::vector<u8> bytes_of(const std::string &s) { return std::vector<u8>(s.begin(), s.end()); }

// An animation of `frames` frames whose pixels all take colour index f + 1
// in frame f.
std::vector<u8> head(u16 w, u16 h, u32 frames, bool fli, u32 speed)
{
    FlcWriterAnim a{};
    a.width = w;
    a.height = h;
    a.fli = fli;
    a.speed = speed;
    for (u32 f = 0; f < frames; f++) {
        FlcWriterFrame fr;
        fr.pixels.assign((size_t)w * h, (u8)(f + 1));
        if (f == 0) {
            fr.palette.assign(768, 0);
            for (u32 i = 0; i < 256; i++) fr.palette[3 * i] = (u8)(fli ? i % 64 : i);
        }
        a.frames.push_back(fr);
    }
    return flc_write(a);
}

// A talk: TS001 with three replies (the second long enough to wrap), a
// reply that leads to an unvoiced "[[" line, one that ends the talk.
const std::vector<DemoTalkRow> CONTROL = {{"", "talkcheck"}, {"", "true", "TS001"}, {""}};
const std::vector<DemoTalkRow> TEXT = {
    {"", "TS001", "HELLO"},
    {"", "TS001a", "", "TS001", "", "", "", "AB", "TS002", "PUT_3"},
    {"", "TS001b", "", "TS001", "", "", "", std::string(40, 'W') + " END", "TS003"},
    {"", "TS001c", "", "TS001", "", "", "", "BYE", "end", "TAKE_4_10000 AND KILL"},
    {"", "TS002", "SECOND"},
    {"", "TS002a", "", "TS002", "", "", "", "OK", "end"},
    {"", "TS003", "[[Nothing more.]]"},
    {"", "TS003a", "", "TS003", "", "", "", "OK", "end"},
};

struct Heard {
    std::vector<std::string> voiced, posted;
    u8 plays = 1;     // what the voice callback answers
    u8 playing = 0;
    int stops = 0;
};
void post(void *u, const char *t) { ((Heard *)u)->posted.push_back(t); }
u8 play(void *u, const char *name)
{
    ((Heard *)u)->voiced.push_back(name);
    return ((Heard *)u)->plays;
}
u8 playing(void *u) { return ((Heard *)u)->playing; }
void stop(void *u) { ((Heard *)u)->stops++; }

struct TalkFixture : ::testing::Test {
    std::vector<u8> txt_bytes, flc_bytes;
    ReadStream *txt_stream = nullptr, *flc_stream = nullptr;
    KvaArchive *txt = nullptr, *flc = nullptr;
    Overlay *overlay = nullptr;
    std::vector<u8> glyph_px = std::vector<u8>(8 * 10 * 2, 0xFF);
    std::vector<FontGlyph> glyphs = std::vector<FontGlyph>(256 - FONT_FIRST_CHAR, FontGlyph{8, 10, nullptr});
    Font font{};
    std::vector<std::string> message_texts;
    std::vector<const char *> message_ptrs;
    MessageTable messages{};
    RngState rng = 7;
    StoryVars vars{};
    Heard heard;
    DialogueContext ctx{};
    TalkscreenState t{};
    TalkSpeaker speaker{};

    void SetUp() override
    {
        txt_bytes = kva_write(0x100, {{"tsBT.txt", 0, bytes_of(talktable_write(CONTROL)), false},
                                      {"tsbB.txt", 0, bytes_of(talktable_write(TEXT)), true}});
        // TALK01 and TALK02 are missing: four numbers, two of them empty.
        flc_bytes = kva_write(0x100, {{"TSTALK00.FLC", 0, head(8, 6, 3, false, 0), false},
                                      {"TSTALK03.FLC", 0, head(8, 6, 3, false, 50), false},
                                      {"TSWAIT00.FLC", 0, head(8, 6, 30, true, 7), false},
                                      {"BGTALK00.FLC", 0, head(641, 4, 2, false, 10), false}});
        ASSERT_EQ(stream_open_memory(txt_bytes.data(), txt_bytes.size(), &txt_stream), STATUS_OK);
        ASSERT_EQ(kva_open(txt_stream, &txt), STATUS_OK);
        ASSERT_EQ(stream_open_memory(flc_bytes.data(), flc_bytes.size(), &flc_stream), STATUS_OK);
        ASSERT_EQ(kva_open(flc_stream, &flc), STATUS_OK);
        ASSERT_EQ(overlay_create(&overlay, false), STATUS_OK);
        for (FontGlyph &g : glyphs) g.pixels = glyph_px.data();
        font = Font{(u32)glyphs.size(), glyphs.data(), 8, 10};
        for (int i = 0; i < 200; i++) message_texts.push_back("m" + std::to_string(i));
        for (const std::string &s : message_texts) message_ptrs.push_back(s.c_str());
        messages.strings = message_ptrs.data();
        messages.count = (u32)message_ptrs.size();
        ctx.overlay = overlay;
        for (const Font *&f : ctx.fonts) f = &font;
        ctx.messages = &messages;
        ctx.txt_archive = txt;
        ctx.flc_archive = flc;
        ctx.ticks_ms = 1000;
        ctx.rng = &rng;
        ctx.user = &heard;
        ctx.post_message = post;
        ctx.voice_play = play;
        ctx.voice_playing = playing;
        ctx.voice_stop = stop;
        talkscreen_reset(&t);
        snprintf(speaker.name, sizeof speaker.name, "tsb");
        snprintf(speaker.anim_prefix, sizeof speaker.anim_prefix, "ts");
        speaker.creature_code = -1;
    }
    void TearDown() override
    {
        talkscreen_end(&t, nullptr);
        overlay_destroy(overlay);
        kva_close(txt);
        kva_close(flc);
    }
    DialogueStart start(const char *name = "tsb")
    {
        snprintf(speaker.name, sizeof speaker.name, "%s", name);
        char text[256];
        return talkscreen_start(&t, &ctx, &vars, nullptr, &speaker, 5, 0, text, sizeof text);
    }
    void draw() { talkscreen_update_draw(&t, &ctx, 640, 480); }
    TalkscreenResult event(const SDL_Event &e, i32 x, i32 y, u32 *count)
    {
        DialogueAction actions[TALKSCREEN_ACTIONS];
        return talkscreen_handle_event(&t, &ctx, &e, x, y, actions, count);
    }
    TalkscreenResult click(i32 x, i32 y, u32 *count = nullptr)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.button = SDL_BUTTON_LEFT;
        u32 n;
        return event(e, x, y, count ? count : &n);
    }
    TalkscreenResult key(SDL_Keycode k, bool repeat = false, u32 *count = nullptr)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = k;
        e.key.repeat = repeat;
        u32 n;
        return event(e, 0, 0, count ? count : &n);
    }
    void hover(i32 x, i32 y)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        u32 n;
        event(e, x, y, &n);
    }
    const char *line() { return dialogue_node_text(&t.session.conversation); }
};

TEST_F(TalkFixture, StartsOnlyWithTheSpeakersFilesAndCountsTheHeads)
{
    EXPECT_EQ(start("xyz"), DIALOGUE_NOTHING);
    EXPECT_EQ(t.open, 0);
    ctx.txt_archive = nullptr;
    EXPECT_EQ(start(), DIALOGUE_NOTHING);
    ctx.txt_archive = txt;
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    EXPECT_EQ(t.open, 1);
    EXPECT_STREQ(t.speaker, "tsb");
    EXPECT_STREQ(t.flc_prefix, "TS");
    EXPECT_EQ(t.talk_count, 4);  // TALK00 and TALK03
    EXPECT_EQ(t.wait_count, 1);
    EXPECT_EQ(t.anim_playing, 1);  // TALK00 at once
    EXPECT_EQ(t.talking, 1);
    EXPECT_STREQ(line(), "HELLO");
    // Starting again ends the first talk, its voice stopped.
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    EXPECT_EQ(heard.stops, 1);
    // The end keeps who was talked to.
    t.speaker_kind = 2;
    t.speaker_index = 9;
    talkscreen_end(&t, &ctx);
    EXPECT_EQ(t.open, 0);
    EXPECT_EQ(t.speaker_index, 9);
    EXPECT_STREQ(t.speaker, "tsb");
    EXPECT_EQ(t.hovered, -1);
}

TEST_F(TalkFixture, LineAndRepliesStandWhereTheirHitAreasAre)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    draw();
    // "HELLO" is 5 x 9 pixels, centred on 320 from y 5.
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - 22, 5), WHITE);
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - 23, 5), 0u);
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - 22, 4), 0u);
    // Messages shown over the talk begin under its line, clear of its ink.
    EXPECT_EQ(t.text_bottom, 5 + 10 + 3);
    for (i32 x = 0; x < 640; x++) EXPECT_EQ(overlay_get_pixel(overlay, x, t.text_bottom - 1), 0u) << x;
    // Replies of 10-pixel lines from y 100, two lines' gap after each: the
    // second wraps onto two lines (40 W's do not fit 300 pixels with END).
    EXPECT_EQ(t.reply_top[0], 100);
    EXPECT_EQ(t.reply_bottom[0], 115);
    EXPECT_EQ(t.reply_top[1], 120);
    EXPECT_EQ(t.reply_bottom[1], 145);
    EXPECT_EQ(t.reply_top[2], 150);
    EXPECT_EQ(t.reply_bottom[2], 165);
    EXPECT_EQ(overlay_get_pixel(overlay, 480 - 9, 100), WHITE);  // "AB" centred on 480
    EXPECT_EQ(overlay_get_pixel(overlay, 480 - 18, 130), WHITE);  // the second line
    struct Point {
        i32 x, y, reply;
    } points[] = {
        {400, 100, 0}, {639, 115, 0}, {400, 117, -1}, {320, 120, 1}, {400, 145, 1},
        {400, 150, 2}, {400, 165, 2}, {400, 170, -1}, {319, 105, -1}, {400, 99, -1},
    };
    for (const Point &p : points) {
        hover(p.x, p.y);
        EXPECT_EQ(t.hovered, p.reply) << p.x << "," << p.y;
    }
    // The reply under the mouse is outlined from 5 above its top.
    hover(400, 125);
    draw();
    EXPECT_EQ(overlay_get_pixel(overlay, 320, 115), 0xC00000FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 639, 145), 0xC00000FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 639, 146), 0u);
    // Clicks: between replies nothing, on one its actions.
    EXPECT_EQ(click(400, 117), TALKSCREEN_NONE);
    u32 count = 9;
    EXPECT_EQ(click(400, 100, &count), TALKSCREEN_REPLY);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(line(), "SECOND");
    EXPECT_EQ(t.hovered, -1);
}

TEST_F(TalkFixture, KeysChooseOnlyRepliesOnOfferAndEscapeOnlyEndsAFinishedTalk)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    EXPECT_EQ(key(SDLK_ESCAPE), TALKSCREEN_NONE);  // replies on offer
    EXPECT_EQ(click(600, 450), TALKSCREEN_NONE);   // Exit too
    EXPECT_EQ(key(SDLK_4), TALKSCREEN_NONE);       // three replies
    EXPECT_EQ(key(SDLK_3, true), TALKSCREEN_NONE); // a repeat
    EXPECT_STREQ(line(), "HELLO");
    u32 count = 0;
    EXPECT_EQ(key(SDLK_3, false, &count), TALKSCREEN_REPLY);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(t.session.conversation.kill, 1);
    EXPECT_EQ(line(), nullptr);
    EXPECT_EQ(key(SDLK_1), TALKSCREEN_NONE);
    EXPECT_EQ(key(SDLK_ESCAPE), TALKSCREEN_END);
    EXPECT_EQ(click(600, 450), TALKSCREEN_END);
    talkscreen_end(&t, &ctx);
    EXPECT_EQ(key(SDLK_ESCAPE), TALKSCREEN_NONE);  // closed
}

TEST_F(TalkFixture, HistoryArrowsStepThroughTheLinesSaid)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    key(SDLK_1);  // HELLO, AB, SECOND
    const Conversation *c = &t.session.conversation;
    ASSERT_EQ(c->history_count, 3);
    EXPECT_EQ(c->history_newest, 2);
    click(545, 400);
    EXPECT_EQ(c->history_newest, 1);
    click(545, 400);
    click(545, 400);
    EXPECT_EQ(c->history_newest, 0);
    click(545, 450);
    EXPECT_EQ(c->history_newest, 1);
    click(545, 450);
    click(545, 450);
    EXPECT_EQ(c->history_newest, 2);
    click(545, 430);  // between the arrows
    EXPECT_EQ(c->history_newest, 2);
    // The shown line, in font 6 centred on 272 from y 398: "AB".
    click(545, 400);
    draw();
    EXPECT_EQ(overlay_get_pixel(overlay, 272 - 9, 398), WHITE);
    EXPECT_EQ(overlay_get_pixel(overlay, 272 - 10, 398), 0u);
}

TEST_F(TalkFixture, TheEndIsPostedOnceAndShowsTheBanner)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    key(SDLK_3);
    draw();
    draw();
    EXPECT_EQ(heard.posted, (std::vector<std::string>{"m118"}));
    // "m123" is 4 x 9 wide, centred on 320 at y 15.
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - 18, 15), WHITE);
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - 19, 15), 0u);
    EXPECT_EQ(t.text_bottom, 15 + 10 + 3);  // under the banner
    // Without the message table the banner is the program's own.
    ctx.messages = nullptr;
    draw();
    i32 half = overlay_text_width(&font, "[ END OF DIALOG ]") / 2;
    EXPECT_EQ(overlay_get_pixel(overlay, 320 - half, 15), WHITE);
    EXPECT_EQ(heard.posted.size(), 1u);
}

TEST_F(TalkFixture, EachLineIsVoicedOnceAndTalksAsLongAsItsVoice)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    heard.playing = 1;
    draw();
    draw();
    EXPECT_EQ(heard.voiced, (std::vector<std::string>{"TS001"}));
    EXPECT_EQ(t.talking, 1);
    EXPECT_EQ(t.speak_until_ms, 0u);
    heard.playing = 0;
    draw();
    EXPECT_EQ(t.talking, 0);
    // A line beginning "[[" is never voiced and talks for 4 seconds.
    key(SDLK_2);
    ASSERT_STREQ(line(), "[[Nothing more.]]");
    draw();
    EXPECT_EQ(heard.voiced.size(), 1u);
    EXPECT_EQ(t.talking, 1);
    ctx.ticks_ms += 3999;
    draw();
    EXPECT_EQ(t.talking, 1);
    ctx.ticks_ms += 1;
    draw();
    EXPECT_EQ(t.talking, 0);
}

TEST_F(TalkFixture, AVoiceThatDoesNotPlayAndTheSilentNamesLastFourSeconds)
{
    heard.plays = 0;
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    draw();
    EXPECT_EQ(heard.voiced.size(), 1u);
    EXPECT_EQ(t.speak_until_ms, ctx.ticks_ms + 4000);
    // A text table whose line is voiced by one of the silent names.
    for (const char *voice : {"JM1A11x", "jm1a21"}) {
        std::vector<DemoTalkRow> rows = {{"", voice, "LINE"}, {"", "Zr", "", voice, "", "", "", "R", "end"}};
        std::vector<DemoTalkRow> control = {{"", "talkcheck"}, {"", "true", voice}, {""}};
        std::vector<u8> bytes = kva_write(0x100, {{"silT.txt", 0, bytes_of(talktable_write(control)), false},
                                                  {"silB.txt", 0, bytes_of(talktable_write(rows)), false}});
        ReadStream *s = nullptr;
        KvaArchive *a = nullptr;
        ASSERT_EQ(stream_open_memory(bytes.data(), bytes.size(), &s), STATUS_OK);
        ASSERT_EQ(kva_open(s, &a), STATUS_OK);
        ctx.txt_archive = a;
        heard.voiced.clear();
        ASSERT_EQ(start("sil"), DIALOGUE_OPEN) << voice;
        draw();
        EXPECT_TRUE(heard.voiced.empty()) << voice;
        EXPECT_EQ(t.speak_until_ms, ctx.ticks_ms + 4000);
        talkscreen_end(&t, &ctx);
        kva_close(a);
    }
}

TEST_F(TalkFixture, TheHeadKeepsTimeAndNeverRaces)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    // TALK00 has speed 0: a frame every 71 ms. The first draw shows frame 1
    // in RGBA through the palette.
    draw();
    EXPECT_EQ(t.flc.frame_index, 1u);
    EXPECT_EQ(t.next_frame_ms, 1000u + 71);
    EXPECT_EQ(t.frame_rgba[0], 1);
    EXPECT_EQ(t.frame_rgba[3], 255);
    ctx.ticks_ms = 1070;
    draw();
    EXPECT_EQ(t.flc.frame_index, 1u);
    ctx.ticks_ms = 1071;
    draw();
    EXPECT_EQ(t.flc.frame_index, 2u);
    EXPECT_EQ(t.frame_rgba[0], 2);
    // After a pause of ten seconds at most eight frames are caught up, and
    // the clock goes on from now.
    t.talking = 0;
    heard.playing = 0;
    t.speak_until_ms = 0;
    talkscreen_load_anim(&t, &ctx, "WAIT", 0);  // an FLI of 7/70 s a frame
    ASSERT_EQ(t.anim_playing, 1);
    EXPECT_EQ(t.flc_header.speed_ms, 100u);
    draw();
    ctx.ticks_ms += 10000;
    draw();
    EXPECT_EQ(t.next_frame_ms, ctx.ticks_ms);
    ctx.ticks_ms += 50;
    draw();
    ctx.ticks_ms += 49;
    draw();
    u32 frame = t.flc.frame_index;
    ctx.ticks_ms += 1;
    draw();
    EXPECT_NE(t.flc.frame_index, frame);  // a new animation or the next frame, 100 ms on
}

TEST_F(TalkFixture, AMissingHeadFreezesOnlyTheLineItFellOn)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    draw();
    u8 shown = t.frame_rgba[0];
    talkscreen_load_anim(&t, &ctx, "TALK", 1);  // missing: nothing plays
    EXPECT_EQ(t.anim_playing, 0);
    ctx.ticks_ms += 500;
    draw();
    EXPECT_EQ(t.anim_playing, 0);
    EXPECT_EQ(t.frame_rgba[0], shown);  // the last frame stays
    // The next line brings a head again (TALK00 or TALK03 after a few
    // tries of the missing numbers).
    bool again = false;
    for (int line = 0; line < 20 && !again; line++) {
        t.new_line = 1;
        draw();
        again = t.anim_playing;
    }
    EXPECT_TRUE(again);
}

TEST_F(TalkFixture, AHeadWiderThanTheLayoutIsRefused)
{
    ASSERT_EQ(start(), DIALOGUE_OPEN);
    snprintf(t.flc_prefix, sizeof t.flc_prefix, "BG");
    talkscreen_load_anim(&t, &ctx, "TALK", 0);
    EXPECT_EQ(t.anim_playing, 0);
    EXPECT_EQ(t.frame_rgba, nullptr);
}

TEST(TalkscreenVoiceFile, UpperCaseUpToTheFirstBlankWithoutQuotes)
{
    struct Case {
        const char *name, *file;
    } cases[] = {
        {"kp001", "KP001.WAV"},
        {"KP002 and more", "KP002.WAV"},
        {"\"Ab\"c\tx", "ABC.WAV"},
        {"abcdefghijklmnopqrstuvwxyz0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0.WAV"},
        {"", ".WAV"},
    };
    for (const Case &c : cases) {
        char out[64];
        talkscreen_voice_file(c.name, out, sizeof out);
        EXPECT_STREQ(out, c.file) << c.name;
    }
}

TEST(UiTextWrapped, BreaksAtBlanksDollarsAndTheWidth)
{
    std::vector<u8> px(4 * 2 * 2, 0xFF);
    std::vector<FontGlyph> glyphs(256 - FONT_FIRST_CHAR, FontGlyph{4, 2, px.data()});
    Font font{(u32)glyphs.size(), glyphs.data(), 4, 2};  // 5 pixels a character, lines of 2
    struct Case {
        const char *text;
        i32 width;
        i32 last_y;  // from y 10
    } cases[] = {
        {"", 100, 10},
        {"abc def", 100, 10},
        {"abc def", 20, 12},       // "abc" then "def"
        {"abc$def$ghi", 100, 14},  // "$" ends lines
        {"abcdefgh", 20, 12},      // no blank: cut at the width
        {"ab cd ef gh", 30, 12},   // "ab cd" then "ef gh"
    };
    for (const Case &c : cases) EXPECT_EQ(ui_text_wrapped(nullptr, &font, c.text, 100, 10, c.width), c.last_y) << c.text;
    EXPECT_EQ(ui_text_wrapped(nullptr, nullptr, "abc", 100, 10, 100), 10);
    // The game's quotes map to the font's; other high bytes show as '?'.
    Overlay *o;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    std::vector<FontGlyph> only(256 - FONT_FIRST_CHAR, FontGlyph{0, 0, nullptr});
    only['\'' - FONT_FIRST_CHAR] = FontGlyph{4, 2, px.data()};
    only['?' - FONT_FIRST_CHAR] = FontGlyph{4, 2, px.data()};
    Font marks{(u32)only.size(), only.data(), 4, 2};
    ui_text_wrapped(o, &marks, "\x92", 100, 10, 100);
    EXPECT_EQ(overlay_get_pixel(o, 98, 10), WHITE);
    ui_text_wrapped(o, &marks, "\x80", 200, 10, 100);
    EXPECT_EQ(overlay_get_pixel(o, 198, 10), WHITE);
    overlay_destroy(o);
}

}  // namespace
