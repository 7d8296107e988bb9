/*
 * Checks an installation folder in stages, filling one record as it goes, then turns that record
 * into mounts. Required files end detection with an error, while an unreadable executable size, an
 * absent disc image or an absent WAVES.KVA only leaves its field at zero or empty. Mounting relies
 * on the folder and image paths stored by a successful detection.
 */
#include "fs/install.h"

#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "core/path.h"

static constexpr u64 RETAIL_CD_EXE_SIZE = 1214687;
static constexpr u64 V15_PATCH_EXE_SIZE = 1228254;

const char *install_edition_name(InstallEdition edition)
{
    switch (edition) {
    case INSTALL_EDITION_RETAIL_CD: return "retail CD";
    case INSTALL_EDITION_V15_PATCH: return "v1.5 patch";
    default: return "unknown";
    }
}

Status install_detect(const char *folder, InstallInfo *info)
{
    memset(info, 0, sizeof *info);
    // The missing text is still null here, which tells a folder that does not exist from one that
    // lacks files.
    if (!path_is_dir(folder)) return STATUS_NOT_FOUND;
    if (strlen(folder) >= sizeof info->folder) return STATUS_INVALID_ARGUMENT;
    strcpy(info->folder, folder);

    char exe[1024], levels[1024];
    // Set ahead of the checks so that each early return below already carries its message.
    info->missing = "GAME.EXE and GAMEDATA aren't";
    if (path_resolve(folder, "GAME.EXE", exe, sizeof exe) != STATUS_OK || !path_is_file(exe)) return STATUS_NOT_FOUND;
    if (path_resolve(folder, "GAMEDATA", info->gamedata_dir, sizeof info->gamedata_dir) != STATUS_OK ||
        !path_is_dir(info->gamedata_dir)) {
        info->gamedata_dir[0] = 0;
        return STATUS_NOT_FOUND;
    }
    // GAME.EXE and GAMEDATA are there: the list of levels is what is missing.
    info->missing = "GAMEDATA/LEVELS.TXT isn't";
    if (path_resolve(info->gamedata_dir, "LEVELS.TXT", levels, sizeof levels) != STATUS_OK || !path_is_file(levels))
        return STATUS_NOT_FOUND;
    info->missing = nullptr;

    u64 size = 0;
    // The edition is known by exact size alone: 1214687 bytes gives retail CD, and any size but
    // the two listed stays unknown.
    if (file_size(exe, &size) == STATUS_OK) {
        info->game_exe_size = size;
        if (size == RETAIL_CD_EXE_SIZE) info->edition = INSTALL_EDITION_RETAIL_CD;
        if (size == V15_PATCH_EXE_SIZE) info->edition = INSTALL_EDITION_V15_PATCH;
    }

    // Both names must resolve; if only game.ins does, its path is cleared again below.
    if (path_resolve(folder, "game.ins", info->cd_image_path, sizeof info->cd_image_path) == STATUS_OK &&
        path_resolve(folder, "game.qvr", info->store_marker_path, sizeof info->store_marker_path) == STATUS_OK) {
        info->has_cd_image = 1;
    } else {
        info->cd_image_path[0] = 0;
        info->store_marker_path[0] = 0;
    }

    char waves[1024];
    info->has_waves_kva = path_resolve(folder, "WAVES.KVA", waves, sizeof waves) == STATUS_OK;
    return STATUS_OK;
}

Status install_mount_data(const InstallInfo *info, Vfs *vfs, CdImage **image)
{
    *image = nullptr;
    if (info->has_cd_image) {
        CdImage *img = nullptr;
        Status st = cdimage_open(info->cd_image_path, &img);
        if (st != STATUS_OK) {
            log_message(LOG_WARN, "could not open CD image %s: %s", info->cd_image_path, status_text(st));
        } else {
            // An image without the game's folder still serves its root.
            vfs_mount_image(vfs, img, "");
            // Lookups run from the newest mount back, so a name is tried in the installation
            // folder, then here, then in the image's root.
            vfs_mount_image(vfs, img, "KORVANAT");
            *image = img;
        }
    }
    return vfs_mount_dir(vfs, info->folder);
}
