// The demo installation generator: writes a small, complete, synthetic
// installation of the game into the folder named on its command line.
// Everything in it is made here; each part of it is described by tables in
// its own file and encoded by the format writers beside them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/files.h"
#include "demo.h"

namespace fs = std::filesystem;

void demo_write(DemoOutput *out, const std::string &relative, const void *data, u64 size)
{
    fs::path path = fs::path(out->root) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    Status st = file_write_all(path.string().c_str(), data, size);
    if (st != STATUS_OK) {
        fprintf(stderr, "velmorane-demo: cannot write %s: %s\n", path.string().c_str(), status_text(st));
        out->ok = false;
    }
}

void demo_write(DemoOutput *out, const std::string &relative, const std::vector<u8> &bytes)
{
    demo_write(out, relative, bytes.data(), bytes.size());
}

void demo_write(DemoOutput *out, const std::string &relative, const std::string &text)
{
    demo_write(out, relative, text.data(), text.size());
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: velmorane-demo OUTPUT-FOLDER\n");
        return 2;
    }
    // Written beside the target and renamed at the end, so an interrupted
    // run never leaves a half installation where the build expects one.
    fs::path final_root = argv[1];
    DemoOutput out{final_root.string() + ".tmp", true};
    std::error_code ec;
    fs::remove_all(out.root, ec);
    fs::create_directories(out.root, ec);
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot create %s: %s\n", out.root.c_str(), ec.message().c_str());
        return 1;
    }

    demo_write_game_exe(&out);
    demo_write_levels(&out);
    demo_write_archives(&out);
    demo_write_texts(&out);
    demo_write_sounds(&out);
    demo_write_videos(&out);
    demo_write_render_levels(&out);
    demo_write_classes(&out);
    demo_write_cd_image(&out);

    if (!out.ok) return 1;
    fs::remove_all(final_root, ec);
    fs::rename(out.root, final_root, ec);
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot move %s into place: %s\n", final_root.string().c_str(),
                ec.message().c_str());
        return 1;
    }
    return 0;
}
