#include "frontend/settings.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/path.h"
#include "core/strbuf.h"

void settings_path(char *buffer, u64 size)
{
    buffer[0] = 0;
    char *pref = SDL_GetPrefPath("Velmorane", "Velmorane");
    if (!pref) return;
    if ((u64)snprintf(buffer, size, "%ssettings.ini", pref) >= size) buffer[0] = 0;
    SDL_free(pref);
}

// A whole number of at most four digits; anything else is not taken.
static bool read_small_number(const char *v, u32 *out)
{
    if (!v || !*v) return false;
    u32 n = 0, digits = 0;
    for (; *v; v++, digits++) {
        if (*v < '0' || *v > '9' || digits >= 4) return false;
        n = n * 10 + (u32)(*v - '0');
    }
    *out = n;
    return true;
}

static void read_screen(const IniSection *s, const SettingsTargets *t)
{
    PanelState *panels = t->panels;
    const char *v = ini_section_get(s, "view_size");
    if (v && v[0] >= '0' && v[0] <= '7' && v[1] == 0) panels->view_size = v[0] - '0';
    if ((v = ini_section_get(s, "low_resolution"))) panels->low_resolution = strcmp(v, "no") != 0;
    if ((v = ini_section_get(s, "help_popups"))) panels->help_popups = strcmp(v, "no") != 0;
    u32 cap;
    if (t->frame_rate_cap && read_small_number(ini_section_get(s, "frame_rate_cap"), &cap))
        *t->frame_rate_cap = cap < FRAME_RATE_CAP_MAX ? cap : FRAME_RATE_CAP_MAX;
}

// The INI reader is strict, as GAME.KVS needs it; settings.ini is the
// player's own file, so a line it cannot read is told by its number and
// passed over (turned into a comment in this copy of the text), and the
// rest of the settings are kept. A byte-order mark, as some editors write
// one, is skipped.
static constexpr u32 SETTINGS_BAD_LINES_MAX = 64;

static Status settings_parse(const char *path, u8 *text, u64 length, Arena *arena, IniDocument *doc)
{
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    for (u32 skipped = 0;; skipped++) {
        u32 line = 0;
        Status st = ini_parse((const char *)text, length, arena, doc, &line);
        if (st != STATUS_MALFORMED_DATA || line == 0 || skipped == SETTINGS_BAD_LINES_MAX) return st;
        log_message(LOG_WARN, "%s: line %u is not a setting: skipped", path, line);
        // Lines end at LF or NUL, as the INI reader counts them.
        u64 at = 0;
        for (u32 n = 1; n < line && at < length; at++)
            if (text[at] == '\n' || text[at] == 0) n++;
        if (at >= length) return st;
        text[at] = '#';
    }
}

void settings_read(const char *path, const SettingsTargets *t)
{
    if (!path || !*path || !path_is_file(path)) return;
    Arena scratch;
    arena_init(&scratch, 1 << 14);  // a settings file is a few kilobytes
    u8 *text = nullptr;
    u64 length = 0;
    IniDocument doc;
    Status st = file_read_all(path, &scratch, &text, &length);
    if (st == STATUS_OK) st = settings_parse(path, text, length, &scratch, &doc);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "%s: not read (%s)", path, status_text(st));
        arena_free(&scratch);
        return;
    }
    for (u32 i = 0; i < doc.section_count; i++) {
        const IniSection *s = &doc.sections[i];
        if (strcmp(s->name, "controls") == 0) {
            Controls copy = *t->controls;
            controls_read(&copy, s);
            if (t->saved) *t->saved = copy;
            if (!t->keys_given) {
                *t->controls = copy;
            } else {
                // --keys keeps its bindings; the mouse and movement settings
                // still come from the file.
                t->controls->sensitivity_x = copy.sensitivity_x;
                t->controls->sensitivity_y = copy.sensitivity_y;
                t->controls->mouse_reverse = copy.mouse_reverse;
                t->controls->double_click = copy.double_click;
                t->controls->turn_rate = copy.turn_rate;
                t->controls->movement = copy.movement;
                t->controls->weapon_swing = copy.weapon_swing;
            }
        } else if (strcmp(s->name, "data") == 0) {
            const char *dir = ini_section_get(s, "dir");
            if (dir) snprintf(t->install_dir, 1024, "%s", dir);
        } else if (strcmp(s->name, "screen") == 0) {
            read_screen(s, t);
        }
    }
    arena_free(&scratch);
}

Status settings_write(const char *path, const SettingsTargets *t)
{
    if (!path || !*path) return STATUS_NOT_FOUND;
    StrBuf b;
    strbuf_init(&b);
    strbuf_appendf(&b, "# Velmorane's settings\n");
    ini_write_section(&b, "screen");
    ini_write_keyf(&b, "view_size", "0 .. 7, 7 the whole screen", "%d", t->panels->view_size);
    ini_write_keyf(&b, "low_resolution", "the view drawn at half size and doubled", "%s",
                   t->panels->low_resolution ? "yes" : "no");
    ini_write_key_string(&b, "help_popups", t->panels->help_popups ? "yes" : "no");
    if (t->frame_rate_cap)
        ini_write_keyf(&b, "frame_rate_cap", "frames a second at most, 0 no cap", "%u", *t->frame_rate_cap);
    if (t->keys_given && t->saved) {
        // The command line's layout never replaces the player's own; what the
        // player rebound on the controls page is kept all the same.
        Controls merged = *t->saved;
        merged.sensitivity_x = t->controls->sensitivity_x;
        merged.sensitivity_y = t->controls->sensitivity_y;
        merged.mouse_reverse = t->controls->mouse_reverse;
        merged.double_click = t->controls->double_click;
        merged.turn_rate = t->controls->turn_rate;
        merged.movement = t->controls->movement;
        merged.weapon_swing = t->controls->weapon_swing;
        for (u32 row = 0; row < CONTROL_ACTION_COUNT; row++)
            if (t->changed_rows && t->changed_rows[row])
                memcpy(merged.bindings[row], t->controls->bindings[row], sizeof merged.bindings[row]);
        controls_write(&merged, &b);
    } else {
        controls_write(t->controls, &b);
    }
    if (t->install_dir[0]) {
        ini_write_section(&b, "data");
        ini_write_key_string(&b, "dir", t->install_dir);
    }
    // The whole file or nothing: a failed write never leaves half a file.
    Status st = b.failed ? STATUS_OUT_OF_MEMORY : file_write_atomic(path, b.data, b.length);
    if (st != STATUS_OK) log_message(LOG_WARN, "%s: not saved", path);
    strbuf_free(&b);
    return st;
}
