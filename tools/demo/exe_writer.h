// Writes GAME.EXE as the game's executable is laid out on disk. Today the
// demo executable is a bare DOS header with no linear executable behind it.
#pragma once

#include <vector>

#include "core/types.h"

std::vector<u8> exe_write_mz_stub();
