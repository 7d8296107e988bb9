// Writes ISO 9660 disc images in plain 2048-byte sectors from a list of
// files with their paths, the raw 2352-byte mode 1 form of such an image,
// and a cue sheet naming it: the inverse of the CD image reader.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct IsoWriterFile {
    std::string path;  // '/' between folders, e.g. "KORVANAT/GAMEDATA/3D.KVA"
    std::vector<u8> data;
};

// Names are written as given (no case change), files with the version ";1".
// Folders come from the paths; records are sorted by name as the format asks.
std::vector<u8> iso_write(const std::string &volume_id, const std::vector<IsoWriterFile> &files);
// Each 2048-byte sector wrapped in a raw mode 1 sector: sync, address and
// mode header, the data, its EDC, and zeros where the ECC would go.
std::vector<u8> iso_to_raw_mode1(const std::vector<u8> &iso);
// A one-track cue sheet: FILE "<bin>" BINARY, TRACK 01 <track_type>, INDEX 01 00:00:00.
std::string cue_write(const std::string &bin_name, const std::string &track_type = "MODE1/2352");
