// Any bytes as a haze file: a colour is read only from a file long enough to
// hold it, and every component is a fraction.
#include <cstdlib>
#include <cstring>

#include "gamedata/haze.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    f32 rgb[3] = {-1, -1, -1};
    Status st = haze_parse(bytes, size, rgb);
    if ((st == STATUS_OK) != (size >= HAZE_FILE_SIZE)) abort();
    for (f32 c : rgb)
        if (st == STATUS_OK ? !(c >= 0 && c <= 1) : c != -1) abort();
    free(bytes);
    return 0;
}
