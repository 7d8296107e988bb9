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
};

// The file's path, "" when there is no preference folder.
void settings_path(char *buffer, u64 size);
// Applies the file at path (nothing when it does not exist); a file that
// cannot be read or parsed changes nothing and gives a warning.
void settings_read(const char *path, const SettingsTargets *targets);
// Writes the file whole; a failure is a warning.
Status settings_write(const char *path, const SettingsTargets *targets);
