// Installation detection: checks that a folder holds the installed game and
// records what it holds (the real-case GAMEDATA path, the edition, a CD image
// beside it, WAVES.KVA), then mounts it. The record is the caller's; a CD
// image opened for the mounts is handed to the caller, who closes it.
#pragma once

#include "core/status.h"
#include "fs/cdimage.h"
#include "fs/vfs.h"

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
    // On STATUS_NOT_FOUND for a folder that exists: what it lacks, in the
    // words of a message ("GAME.EXE and GAMEDATA aren't" or
    // "GAMEDATA/LEVELS.TXT isn't").
    const char *missing;
};

// STATUS_NOT_FOUND unless the folder holds GAME.EXE and GAMEDATA/LEVELS.TXT
// (names in any case); STATUS_INVALID_ARGUMENT for a folder name of 1024 or
// more characters.
Status install_detect(const char *folder, InstallInfo *info);
const char *install_edition_name(InstallEdition edition);
// Mounts the installation into the file system: with a CD image, its root
// and then its folder "KORVANAT", then the installation folder itself, so a
// loose file beats the image. An image that cannot be opened is a warning
// and is left out. The result is the folder mount's status; the image (or
// null) goes to *image and must outlive every stream opened through it.
Status install_mount_data(const InstallInfo *info, Vfs *vfs, CdImage **image);
