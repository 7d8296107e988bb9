// Installation detection: checks that a folder holds the installed game and
// records what it holds (the real-case GAMEDATA path, the edition, a CD image
// beside it, WAVES.KVA). The record is the caller's; nothing is allocated.
#pragma once

#include "core/status.h"

typedef i32 InstallEdition;

enum : InstallEdition {
    INSTALL_EDITION_UNKNOWN = 0,
    INSTALL_EDITION_RETAIL_CD = 1,
    INSTALL_EDITION_V15_PATCH = 2,
};

struct InstallInfo {
    char folder[1024];            // the installation folder as passed in
    char gamedata_dir[1024];      // real-case path of its GAMEDATA folder
    InstallEdition edition;
    u64 game_exe_size;            // 0 when unreadable
    u8 has_cd_image;              // "game.ins" and "game.qvr" both present
    char cd_image_path[1024];
    char store_marker_path[1024];
    u8 has_waves_kva;             // WAVES.KVA in the installation folder
};

// STATUS_NOT_FOUND unless the folder holds GAME.EXE and GAMEDATA/LEVELS.TXT
// (names in any case); STATUS_INVALID_ARGUMENT for a folder name of 1024 or
// more characters.
Status install_detect(const char *folder, InstallInfo *info);
const char *install_edition_name(InstallEdition edition);
