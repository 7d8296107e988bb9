// Any bytes as a cue sheet: the token walk and the data-file search must
// stay inside the text and give a name that fits its buffer.
#include <cstdlib>
#include <cstring>

#include "fs/cdimage.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    char *text = (char *)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    char file[1024];
    Status st = cue_data_file(text, file, sizeof file);
    if (st == STATUS_OK && strlen(file) >= sizeof file) abort();
    if (st != STATUS_OK && st != STATUS_MALFORMED_DATA) abort();
    // Every line's tokens, into a deliberately small buffer.
    for (const char *line = text; line;) {
        const char *cur = line;
        char token[8];
        int n = 0;
        while (cue_next_token(&cur, token, sizeof token)) {
            if (strlen(token) >= sizeof token || ++n > (int)size + 1) abort();
        }
        const char *lf = strchr(line, '\n');
        line = lf ? lf + 1 : nullptr;
    }
    free(text);
    return 0;
}
