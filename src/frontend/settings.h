// settings.ini in the user's preference folder: the screen settings, the
// controls and the remembered installation folder, kept between runs.
#pragma once

#include "core/status.h"
#include "frontend/controls.h"
#include "frontend/panels.h"

struct SettingsTargets {
    PanelState *panels;
    Controls *controls;
    u8 keys_given;            // --keys: the bindings and layout stay as given
    char *install_dir;        // 1024 bytes
    u32 *frame_rate_cap;      // frames a second at most, 0 none; null: not kept
    // With --keys: what the file held (filled by settings_read), and the rows
    // the player changed since; the file keeps its own layout and bindings
    // but for those rows. Null when not wanted.
    Controls *saved;
    const u8 *changed_rows;   // CONTROL_ACTION_COUNT flags
};

// The highest frame-rate cap the file can ask for.
constexpr u32 FRAME_RATE_CAP_MAX = 1000;

// The file's path, "" when there is no preference folder.
void settings_path(char *buffer, u64 size);
// Applies the file at path (nothing when it does not exist); a file that
// cannot be read or parsed changes nothing and gives a warning.
void settings_read(const char *path, const SettingsTargets *targets);
// Writes the file whole; a failure is a warning.
Status settings_write(const char *path, const SettingsTargets *targets);
