// Any bytes as an installation's cue sheet and the image beside it: the
// input is the sheet's text, a NUL, and the bytes of "image.bin" in the same
// folder. Opening the sheet from its file, finding the data file it names
// and opening that as a CD image must end in a status, and an image that
// opens must read back what its directory claims.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files.h"
#include "fs/cdimage.h"

static std::string g_folder;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // In memory where there is such a folder: a file truncated and closed
    // on a disk waits for the disk, many times longer than the input's run.
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/cdimage-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    g_folder = tmpl;
    return 0;
}

static bool visit(void *user, const char *name, bool is_folder)
{
    CdImage *image = (CdImage *)user;
    if (!name[0] || strchr(name, '/')) abort();
    ReadStream *s = nullptr;
    if (!is_folder && cdimage_open_file(image, name, &s) == STATUS_OK) {
        u64 n = s->size < 4096 ? s->size : 4096;
        void *buf = malloc(n ? n : 1);
        if (stream_read_at(s, 0, buf, n) != STATUS_OK) abort();
        free(buf);
        stream_close(s);
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    const u8 *nul = (const u8 *)memchr(data, 0, size);
    size_t sheet = nul ? (size_t)(nul - data) : size;
    const u8 *rest = nul ? nul + 1 : data + size;
    std::string sheet_path = g_folder + "/game.ins", image_path = g_folder + "/image.bin";
    if (file_write_all(sheet_path.c_str(), data, sheet) != STATUS_OK) abort();
    if (file_write_all(image_path.c_str(), rest, (u64)(data + size - rest)) != STATUS_OK) abort();
    CdImage *image = nullptr;
    if (cdimage_open(sheet_path.c_str(), &image) == STATUS_OK) {
        cdimage_list_dir(image, "", visit, image);
        cdimage_close(image);
    } else if (image != nullptr) {
        abort();
    }
    return 0;
}
