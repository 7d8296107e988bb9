// The demo installation generator: writes a small, complete, synthetic
// installation of the game into the folder named on its command line.
// Everything in it is made here; the content is described by the tables
// below and drawn or encoded by the format writers beside this file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "exe_writer.h"
#include "levels_txt_writer.h"

namespace fs = std::filesystem;

// The demo's levels: the first normal level of stage 1 is where a new game
// starts.
static const std::vector<DemoLevelLine> DEMO_LEVELS = {
    {"l1.kv6", "GATE", 0, "N", "xxxx", "none", 1500, "xxxx", {0, 256, 0}, "The Gatehouse"},
    {"l1b.kv6", "CELLAR", 2400, "NYC", "xxxx", "none", 900, "xxxx", {0, 256, 0}, "The Flooded Cellar"},
};

static bool write_bytes(const fs::path &path, const void *data, size_t size)
{
    Status st = file_write_all(path.string().c_str(), data, size);
    if (st != STATUS_OK) {
        fprintf(stderr, "velmorane-demo: cannot write %s: %s\n", path.string().c_str(), status_text(st));
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: velmorane-demo OUTPUT-FOLDER\n");
        return 2;
    }
    // Written beside the target and renamed at the end, so an interrupted
    // run never leaves a half installation where the build expects one.
    fs::path out = argv[1];
    fs::path tmp = out.string() + ".tmp";
    std::error_code ec;
    fs::remove_all(tmp, ec);
    fs::create_directories(tmp / "GAMEDATA", ec);
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot create %s: %s\n", tmp.string().c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<u8> exe = exe_write_mz_stub();
    std::string levels = levels_txt_write(DEMO_LEVELS);
    if (!write_bytes(tmp / "GAME.EXE", exe.data(), exe.size())) return 1;
    if (!write_bytes(tmp / "GAMEDATA" / "LEVELS.TXT", levels.data(), levels.size())) return 1;

    fs::remove_all(out, ec);
    fs::rename(tmp, out, ec);
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot move %s into place: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
