// Any bytes as settings.ini, read as the program reads it at start-up: every
// value lands inside its range, every binding is a key SDL knows or a mouse
// button, and the bindings read write out and read back the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "frontend/settings.h"

static std::string g_path;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // In memory where there is such a folder: a file truncated and closed
    // on a disk waits for the disk, many times longer than the input's run.
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/settings-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    g_path = tmpl + "/settings.ini";
    log_set_level(LOG_ERROR);  // a warning an input would only slow the run
    return 0;
}

// The settings' part of a fresh panel state (the pages themselves draw and
// are not linked here).
static void panels_fresh(PanelState *p)
{
    memset(p, 0, sizeof *p);
    p->help_popups = 1;
    p->view_size = 7;
    p->low_resolution = 1;
}

static void check(const PanelState *panels, const Controls *c, const char *install_dir)
{
    if (panels->view_size > 7 || panels->low_resolution > 1 || panels->help_popups > 1) abort();
    if (!(c->sensitivity_x >= 0.01f && c->sensitivity_x <= 3.01f)) abort();
    if (!(c->sensitivity_y >= 0.01f && c->sensitivity_y <= 3.01f)) abort();
    if (c->double_click < 8 || c->double_click > 18) abort();
    if (c->layout > 1 || c->mouse_reverse > 1 || c->movement > 1 || c->weapon_swing > 1) abort();
    for (const auto &row : c->bindings)
        for (BindingCode code : row)
            if (code < -3 || code >= SDL_SCANCODE_COUNT) abort();
    if (!memchr(install_dir, 0, 1024)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    if (file_write_all(g_path.c_str(), data, size) != STATUS_OK) abort();
    PanelState panels;
    panels_fresh(&panels);
    Controls controls;
    controls_init(&controls, KEY_LAYOUT_MODERN);
    char install_dir[1024] = "";
    u32 frame_rate_cap = 0;
    SettingsTargets targets{&panels, &controls, 0, install_dir, &frame_rate_cap, nullptr, nullptr};
    settings_read(g_path.c_str(), &targets);
    if (frame_rate_cap > FRAME_RATE_CAP_MAX) abort();
    check(&panels, &controls, install_dir);

    // Through a buffer rather than settings_write, whose atomic write waits
    // for the disk.
    StrBuf b;
    strbuf_init(&b);
    controls_write(&controls, &b);
    if (b.failed) abort();
    Arena arena;
    arena_init(&arena, 1 << 14);
    IniDocument doc;
    if (ini_parse(b.data, b.length, &arena, &doc, nullptr) != STATUS_OK) abort();
    Controls back;
    controls_init(&back, controls.layout ? KEY_LAYOUT_MODERN : KEY_LAYOUT_ORIGINAL);
    u32 read = 0;
    for (u32 i = 0; i < doc.section_count; i++)
        if (strcmp(doc.sections[i].name, "controls") == 0 && ++read) controls_read(&back, &doc.sections[i]);
    if (read != 1) abort();
    if (memcmp(controls.bindings, back.bindings, sizeof controls.bindings) != 0 || back.layout != controls.layout ||
        back.double_click != controls.double_click || back.turn_rate != controls.turn_rate)
        abort();
    arena_free(&arena);
    strbuf_free(&b);
    return 0;
}
