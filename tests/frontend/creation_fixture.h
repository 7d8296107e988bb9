// The creation screens' tests' fixture: the demo installation with its
// fonts, spells, item tables and a few messages, a canvas, and the events
// and helpers the screens' tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/creation.h"
#include "fs/install.h"
#include "gamedata/item_tables.h"

struct Demo {
    InstallInfo install{};
    Vfs vfs{};
    CdImage *cd = nullptr;
    ResourceManager *resources = nullptr;
    Arena arena{};
    Font fonts[FRONTEND_FONTS]{};
    SpellRecord spells[GX_SPELLS]{};
    Overlay *overlay = nullptr;
    std::vector<std::string> posted;
    RngState rng{12345};
    std::string classes_dir;
    ItemTables tables{};
    ItemCatalog catalog{};
    const char *message_texts[600] = {};
    MessageTable messages{};

    Demo()
    {
        arena_init(&arena, 0);
        EXPECT_EQ(install_detect(VM_DEMO_DIR, &install), STATUS_OK);
        vfs_init(&vfs);
        EXPECT_EQ(install_mount_data(&install, &vfs, &cd), STATUS_OK);
        EXPECT_EQ(res_manager_create(&vfs, &resources), STATUS_OK);
        for (u32 i = 0; i < FRONTEND_FONTS; i++) {
            char name[64];
            snprintf(name, sizeof name, "GAMEDATA/FONT%04u.FNT", i + 1);
            u8 *data = nullptr;
            u64 length = 0;
            EXPECT_EQ(vfs_read_all(&vfs, name, &arena, &data, &length), STATUS_OK);
            EXPECT_EQ(font_parse(data, length, &arena, &fonts[i]), STATUS_OK);
        }
        u8 *exe = nullptr;
        u64 exe_length = 0;
        EXPECT_EQ(vfs_read_all(&vfs, "GAME.EXE", &arena, &exe, &exe_length), STATUS_OK);
        EXPECT_EQ(spell_table_read(exe, exe_length, spells), STATUS_OK);
        EXPECT_EQ(gx_read_item_tables(exe, exe_length, &tables), STATUS_OK);
        catalog.tables = &tables;
        for (const char *&m : message_texts) m = "";
        message_texts[515] = "Saving the class...";
        message_texts[134] = "Class %d saved.";
        message_texts[431] = "Not enough points.";
        messages = MessageTable{message_texts, 600};
        EXPECT_EQ(overlay_create(&overlay, false), STATUS_OK);
    }
    ~Demo()
    {
        overlay_destroy(overlay);
        res_manager_free(resources);
        vfs_free(&vfs);
        arena_free(&arena);
    }

    static void post(void *user, const char *text) { ((Demo *)user)->posted.push_back(text); }

    FrontendContext context(u64 ticks = 1000)
    {
        FrontendContext c{};
        c.resources = resources;
        c.vfs = &vfs;
        for (u32 i = 0; i < FRONTEND_FONTS; i++) c.fonts[i] = &fonts[i];
        c.spells = spells;
        c.catalog = &catalog;
        c.messages = &messages;
        c.rng = &rng;
        c.ticks = ticks;
        c.double_click_ms = 400;
        c.classes_dir = classes_dir.empty() ? nullptr : classes_dir.c_str();
        c.post_message = post;
        c.user = this;
        return c;
    }
};

inline SDL_Event click_event(u8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = button;
    return e;
}

inline SDL_Event key_event(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    return e;
}

inline SDL_Event text_event(const char *text)
{
    SDL_Event e{};
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.text = text;
    return e;
}

inline FrontendResult click(FrontendState *s, FrontendContext *ctx, i32 x, i32 y, u8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e = click_event(button);
    return frontend_handle_event(s, ctx, &e, x, y);
}

// A state on a given screen, with a name and the face parts found.
inline FrontendState on_screen(Demo &d, FrontendScreen screen)
{
    FrontendState s;
    frontend_init(&s);
    snprintf(s.name, sizeof s.name, "Tess");
    FrontendContext ctx = d.context();
    frontend_find_face_parts(&s, &ctx);
    s.screen = screen;
    return s;
}

// The canvas as bytes, for comparing two drawings.
inline std::vector<u8> canvas(const Overlay *o)
{
    return std::vector<u8>(o->pixels, o->pixels + OVERLAY_WIDTH * OVERLAY_HEIGHT * 4);
}

inline std::vector<u8> draw(Demo &d, const FrontendState &s)
{
    FrontendContext ctx = d.context();
    overlay_clear(d.overlay);
    frontend_draw(&s, &ctx, d.overlay);
    return canvas(d.overlay);
}

// Whether the canvas shows a picture of the installation drawn with its top
// left corner at (x, y) and its own offsets: nearly every opaque pixel of it
// where the picture puts it (texts drawn over a bar cover a few).
inline bool shows_picture(const Overlay *o, ResourceManager *resources, const char *name, i32 x = 0, i32 y = 0)
{
    const Image *image = resources ? res_get_image_first(resources, name) : nullptr;
    if (!image || !image->pixels) return false;
    u32 checked = 0, matched = 0;
    for (i32 r = 0; r < image->height; r++)
        for (i32 c = 0; c < image->width; c++) {
            u8 index = image->pixels[(u64)r * image->width + c];
            if (image->kind3 && index == 0) continue;
            i32 px = x + image->x_offset + c, py = y + image->y_offset + r;
            if (px < 0 || py < 0 || px >= OVERLAY_WIDTH || py >= OVERLAY_HEIGHT) continue;
            u8 rgb[3];
            kvi_hicolor_rgb(image, index, rgb);
            u32 want = (u32)rgb[0] << 24 | (u32)rgb[1] << 16 | (u32)rgb[2] << 8 | 0xFF;
            matched += overlay_get_pixel(o, px, py) == want;
            checked++;
        }
    return checked > 0 && matched * 10 >= checked * 9;
}

// Whether the canvas shows ink of a font's colour inside a box.
inline bool ink_in(const Overlay *o, i32 x0, i32 y0, i32 x1, i32 y1)
{
    for (i32 y = y0; y <= y1; y++)
        for (i32 x = x0; x <= x1; x++)
            if ((overlay_get_pixel(o, x, y) & 0xFF) != 0) return true;
    return false;
}
