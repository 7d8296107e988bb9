// Any bytes as a CD image: opening, walking every folder (to a bounded
// depth) and reading every file must end without reading outside the
// image, and what is read must have the size the directory claims.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fs/cdimage.h"

static int g_budget;

struct Walk {
    CdImage *image;
    std::string folder;
    int depth;
};

static void walk(CdImage *image, const std::string &folder, int depth);

static bool visit(void *user, const char *name, bool is_folder)
{
    Walk *w = (Walk *)user;
    if (--g_budget < 0) return false;
    if (!name[0] || strchr(name, '/') || strchr(name, '\\') || !strcmp(name, ".") || !strcmp(name, "..")) abort();
    std::string path = w->folder.empty() ? name : w->folder + "/" + name;
    if (is_folder) {
        if (w->depth < 4) walk(w->image, path, w->depth + 1);
        return true;
    }
    ReadStream *s = nullptr;
    if (cdimage_open_file(w->image, path.c_str(), &s) == STATUS_OK) {
        u64 n = s->size < 65536 ? s->size : 65536;
        void *buf = malloc(n ? n : 1);
        if (stream_read_at(s, 0, buf, n) != STATUS_OK) abort();  // the extent was checked at open
        free(buf);
        stream_close(s);
    }
    return true;
}

static void walk(CdImage *image, const std::string &folder, int depth)
{
    Walk w{image, folder, depth};
    cdimage_list_dir(image, folder.c_str(), visit, &w);
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *copy = (u8 *)malloc(size ? size : 1);
    memcpy(copy, data, size);
    ReadStream *stream = nullptr;
    if (stream_open_memory(copy, size, &stream) != STATUS_OK) abort();
    CdImage *image = nullptr;
    if (cdimage_open_stream(stream, &image) == STATUS_OK) {
        g_budget = 256;
        walk(image, "", 0);
        CdImageEntry e;
        cdimage_lookup(image, "GAMEDATA/LEVELS.TXT", &e);
        cdimage_close(image);
    }
    free(copy);
    return 0;
}
