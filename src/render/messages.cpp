/*
 * Keeps a short list of on-screen messages in slots owned by the caller, and draws it. Text enters
 * through messages_post, which converts it to the font's code page; messages_post_wrapped first
 * splits long text into lines and hands each one over. messages_expire drops old entries and
 * closes the gaps, which keeps the used slots in front and in posting order.
 */
#include "render/messages.h"

#include <cstdio>
#include <cstring>

// High bytes without an entry become 63, a question mark. Text must be mapped exactly once: 233
// gives 130, and mapping that again would give 63.
u8 messages_map_byte(u8 b)
{
    if (b < 128) return b;
    switch (b) {
    case 145:
    case 146: return 39;
    case 147:
    case 148: return 34;
    case 150:
    case 151: return 45;
    case 224: return 133;
    case 232: return 138;
    case 233: return 130;
    default: return 63;
    }
}

void messages_post(MessageSlot *slots, u8 *overlay_dirty, const char *text, u64 now)
{
    char mapped[MESSAGE_MAX_CHARS + 1];
    u32 n = 0;
    for (const u8 *p = (const u8 *)text; *p && n < MESSAGE_MAX_CHARS; p++) mapped[n++] = (char)messages_map_byte(*p);
    mapped[n] = 0;
    // Compared after mapping and cutting to 79 characters, since that is the form the slots hold.
    // A repeat does not renew the time of the message already shown.
    for (u32 i = 0; i < MESSAGE_SLOTS; i++)
        if (slots[i].text[0] && strcmp(slots[i].text, mapped) == 0) return;
    for (u32 i = 0; i < MESSAGE_SLOTS; i++) {
        if (slots[i].text[0] == 0) {
            memcpy(slots[i].text, mapped, n + 1);
            slots[i].posted = now;
            *overlay_dirty = 1;
            return;
        }
    }
}

void messages_expire(MessageSlot *slots, u8 *overlay_dirty, u64 now)
{
    bool freed = false;
    for (u32 i = 0; i < MESSAGE_SLOTS; i++) {
        // The limit itself still counts as alive: a message posted at 5000 stays at 15000 and goes
        // at 15001.
        if (slots[i].text[0] && now - slots[i].posted > MESSAGE_LIFETIME_MS) {
            slots[i].text[0] = 0;
            freed = true;
        }
    }
    if (freed) *overlay_dirty = 1;
    u32 kept = 0;
    for (u32 i = 0; i < MESSAGE_SLOTS; i++)
        if (slots[i].text[0]) {
            if (kept != i) slots[kept] = slots[i];
            kept++;
        }
    // Moving entries forward leaves their old copies behind; without this they would be shown
    // twice.
    for (u32 i = kept; i < MESSAGE_SLOTS; i++) memset(&slots[i], 0, sizeof slots[i]);
}

static constexpr i32 MESSAGE_WRAP_WIDTH = 600;

// Measures unmapped text by the characters it will be shown as, since wrapping works on the raw
// bytes.
static i32 mapped_width(const Font *font, const char *text)
{
    i32 w = 0;
    for (const u8 *p = (const u8 *)text; *p; p++) w += overlay_text_char_advance(font, messages_map_byte(*p));
    return w;
}

// Ends a word: it joins the line when the line still fits, else the line
// is posted and the word starts the next one.
static void wrap_word(MessageSlot *slots, u8 *dirty, char *line, char *word, const Font *font, u64 now)
{
    if (!word[0]) return;
    if (!line[0]) {
        strcpy(line, word);
    } else {
        // Two texts of 79 characters, a space and the terminator make exactly 160 bytes.
        char joined[2 * (MESSAGE_MAX_CHARS + 1)];
        snprintf(joined, sizeof joined, "%s %s", line, word);
        if (strlen(joined) > MESSAGE_MAX_CHARS || mapped_width(font, joined) > MESSAGE_WRAP_WIDTH) {
            messages_post(slots, dirty, line, now);
            strcpy(line, word);
        } else {
            strcpy(line, joined);
        }
    }
    word[0] = 0;
}

static void wrap_break(MessageSlot *slots, u8 *dirty, char *line, u64 now)
{
    if (line[0]) messages_post(slots, dirty, line, now);
    line[0] = 0;
}

void messages_post_wrapped(MessageSlot *slots, u8 *overlay_dirty, const u8 *text, u64 length, const Font *font,
                           u64 now)
{
    if (!text || !font) return;
    char line[MESSAGE_MAX_CHARS + 1] = "", word[MESSAGE_MAX_CHARS + 1] = "";
    u32 word_len = 0;
    for (u64 i = 0; i < length; i++) {
        u8 b = text[i];
        if (b == 250) {
            // Skips the byte after 250; the loop's own step passes the 250 itself.
            i++;
        } else if (b == 252 || b == 253) {
            // The pending word has to join the line before the line is posted, or it would slip to
            // the next one.
            wrap_word(slots, overlay_dirty, line, word, font, now);
            word_len = 0;
            wrap_break(slots, overlay_dirty, line, now);
        } else if (b == ' ') {
            wrap_word(slots, overlay_dirty, line, word, font, now);
            // wrap_word empties the word but cannot see its length, so the length is reset here.
            word_len = 0;
        } else if (b >= 33 && word_len < MESSAGE_MAX_CHARS) {
            word[word_len++] = (char)b;
            word[word_len] = 0;
        }
    }
    // Text need not end in a space or a break, so the last word and line are flushed here.
    wrap_word(slots, overlay_dirty, line, word, font, now);
    wrap_break(slots, overlay_dirty, line, now);
}

void messages_draw(const MessageSlot *slots, Overlay *overlay, const Font *main_font, const Font *shadow_font)
{
    messages_draw_from(slots, overlay, main_font, shadow_font, MESSAGES_TOP);
}

void messages_draw_from(const MessageSlot *slots, Overlay *overlay, const Font *main_font, const Font *shadow_font,
                        i32 y)
{
    // Drawing without the fonts would have nothing to measure or draw with.
    if (!overlay || !main_font || !shadow_font) return;
    i32 lh = overlay_text_line_height(main_font);
    for (u32 i = 0; i < MESSAGE_SLOTS; i++) {
        if (!slots[i].text[0]) continue;
        i32 w = overlay_text_width(main_font, slots[i].text);
        i32 hw = w / 2;
        // The box reaches 4 pixels past the text on both sides: for w = 100 it spans 266 to 374
        // and the text starts at 270.
        overlay_fill_rect(overlay, 316 - hw, y - 1, w + 8, lh + 2, 0x00000080);
        overlay_text_draw(overlay, shadow_font, 322 - hw, y + 2, slots[i].text);
        // Drawn after the shadow so that it lies on top.
        overlay_text_draw(overlay, main_font, 320 - hw, y, slots[i].text);
        y += lh + 2;
    }
}
