/*
 * Opens a CD image, given directly or through a cue sheet, and reads the files of its ISO 9660
 * tree. cdimage_open tells the two apart; both ways end in cdimage_open_stream, which works out
 * the sector layout and takes the root directory's place from the volume descriptor. Lookups go
 * down from that root one component at a time through cd_walk_dir. An opened file is a stream that
 * points back at the image, so the image must stay open while such a stream is read.
 */
#include "fs/cdimage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/path.h"
#include "core/strings.h"

static constexpr u64 CUE_HEAD_MAX = 4095;
static constexpr u32 PVD_SECTOR = 16;
static constexpr u32 DIR_RECORD_MIN = 34;  // 33 fixed bytes and at least one of name
static constexpr u8 ISO_FLAG_DIRECTORY = 0x02;
static const u8 CD_SYNC[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

static bool cue_is_line_end(char c)
{
    return c == 0 || c == '\r' || c == '\n';
}

// Reads within one line: at its end the result is false and the cursor stays. A token too long for
// destination is cut but consumed whole, and a quote left open ends with the line. From FILE "my
// disc.bin" BINARY it yields FILE, then my disc.bin without the quotes, then BINARY.
bool cue_next_token(const char **cursor, char *destination, u64 capacity)
{
    const char *p = *cursor;
    while (*p == ' ' || *p == '\t') p++;
    if (cue_is_line_end(*p)) {
        if (capacity) destination[0] = 0;
        return false;
    }
    u64 n = 0;
    auto keep = [&](char c) {
        if (n + 1 < capacity) destination[n++] = c;
    };
    if (*p == '"') {
        p++;
        while (*p != '"' && !cue_is_line_end(*p)) keep(*p++);
        if (*p == '"') p++;
    } else {
        while (*p != ' ' && *p != '\t' && !cue_is_line_end(*p)) keep(*p++);
    }
    if (capacity) destination[n] = 0;
    *cursor = p;
    return true;
}

static bool cue_is_sheet_keyword(const char *token)
{
    static const char *const KEYWORDS[] = {"FILE", "REM", "CATALOG", "CDTEXTFILE", "TITLE", "PERFORMER"};
    for (const char *k : KEYWORDS)
        if (ascii_casecmp(token, k) == 0) return true;
    return false;
}

Status cue_data_file(const char *head, char *file, u64 capacity)
{
    if (capacity == 0) return STATUS_INVALID_ARGUMENT;
    bool have_file = false;
    file[0] = 0;
    for (const char *line = head; *line;) {
        const char *c = line;
        char keyword[16], second[1024], third[32];
        if (cue_next_token(&c, keyword, sizeof keyword)) {
            if (ascii_casecmp(keyword, "FILE") == 0 && cue_next_token(&c, second, sizeof second)) {
                snprintf(file, capacity, "%s", second);
                have_file = true;
            } else if (ascii_casecmp(keyword, "TRACK") == 0 && have_file && cue_next_token(&c, second, sizeof second) &&
                       cue_next_token(&c, third, sizeof third) && strncmp(third, "MODE", 4) == 0) {
                return STATUS_OK;
            }
        }
        const char *lf = strchr(line, '\n');
        if (!lf) break;
        line = lf + 1;
    }
    file[0] = 0;
    return STATUS_MALFORMED_DATA;
}

// A relative name with no "." or ".." component: one path_resolve keeps
// inside the folder.
static bool cue_file_stays_inside(const char *file)
{
    if (path_is_separator(file[0])) return false;
    const char *start = file;
    for (const char *p = file;; p++) {
        // The terminator ends a component just as a separator does, so the last one is checked
        // too: "a/.." is refused, "..x" passes.
        if (*p && !path_is_separator(*p)) continue;
        u64 n = (u64)(p - start);
        if ((n == 1 && start[0] == '.') || (n == 2 && start[0] == '.' && start[1] == '.')) return false;
        if (!*p) return true;
        start = p + 1;
    }
}

Status cdimage_open(const char *path, CdImage **image)
{
    *image = nullptr;
    ReadStream *stream = nullptr;
    Status st = stream_open_file(path, &stream);
    if (st != STATUS_OK) return st;

    char head[CUE_HEAD_MAX + 1];
    u64 n = stream->size < CUE_HEAD_MAX ? stream->size : CUE_HEAD_MAX;
    bool sheet = false;
    // A zero byte marks the head as binary, hence as no sheet. A failed read also leaves sheet
    // false, and cdimage_open_stream then deals with the stream.
    if (stream_read_at(stream, 0, head, n) == STATUS_OK && memchr(head, 0, (size_t)n) == nullptr) {
        head[n] = 0;
        const char *c = head;
        char first[16];
        sheet = cue_next_token(&c, first, sizeof first) && cue_is_sheet_keyword(first);
    }
    if (!sheet) return cdimage_open_stream(stream, image);

    stream_close(stream);
    char file[1024];
    st = cue_data_file(head, file, sizeof file);
    if (st != STATUS_OK) return st;

    char folder[PATH_BUFFER_SIZE];
    const char *slash = nullptr;
    for (const char *p = path; *p; p++)
        if (path_is_separator(*p)) slash = p;
    if (slash) {
        u64 length = (u64)(slash - path);
        if (length == 0) length = 1;  // the sheet lies in the root folder
        if (length > PATH_MAX_LENGTH) return STATUS_INVALID_ARGUMENT;
        memcpy(folder, path, (size_t)length);
        folder[length] = 0;
    } else {
        strcpy(folder, ".");
    }
    // A data file named outside the sheet's folder is refused, which is not
    // the same as a data file that is not there.
    if (!cue_file_stays_inside(file)) return STATUS_INVALID_ARGUMENT;
    char data_path[PATH_BUFFER_SIZE];
    st = path_resolve(folder, file, data_path, sizeof data_path);
    if (st != STATUS_OK) return st;
    st = stream_open_file(data_path, &stream);
    if (st != STATUS_OK) return st;
    return cdimage_open_stream(stream, image);
}

// Part of logical sector `sector`: the bytes [at, at + length) of its 2048.
static Status cd_read_sector(CdImage *image, u64 sector, u32 at, void *destination, u32 length)
{
    if (sector >= image->sector_count) return STATUS_MALFORMED_DATA;
    // In a raw image with 2352-byte sectors and data at 16, sector 16 begins at byte 37648.
    // Callers keep at + length within the 2048 data bytes; in a raw image other bytes follow them.
    u64 offset = sector * image->sector_size + image->data_offset + at;
    return stream_read_at(image->stream, offset, destination, length);
}

// Takes over stream: it is closed on each failure and belongs to the image on success. Once img
// holds it, failures only set st, which skips the later steps, and the one exit below releases
// both through cdimage_close.
Status cdimage_open_stream(ReadStream *stream, CdImage **image)
{
    *image = nullptr;
    u8 first[16];
    if (stream->size < sizeof first || stream_read_at(stream, 0, first, sizeof first) != STATUS_OK) {
        stream_close(stream);
        return STATUS_MALFORMED_DATA;
    }
    CdImage *img = (CdImage *)calloc(1, sizeof *img);
    if (!img) {
        stream_close(stream);
        return STATUS_OUT_OF_MEMORY;
    }
    img->stream = stream;
    Status st = STATUS_OK;
    if (memcmp(first, CD_SYNC, sizeof CD_SYNC) == 0) {
        img->sector_size = CD_RAW_SECTOR;
        // Byte 15 of a raw sector is its mode: mode 1 data follows 16 bytes of sync and header,
        // and for mode 2 an 8-byte subheader is skipped as well.
        if (first[15] == 1)
            img->data_offset = 16;
        else if (first[15] == 2)
            img->data_offset = 24;
        else
            st = STATUS_UNSUPPORTED;
    } else {
        img->sector_size = CD_LOGICAL_SECTOR;
        img->data_offset = 0;
    }
    u8 pvd[CD_LOGICAL_SECTOR];
    if (st == STATUS_OK) {
        // A partial sector at the end is not counted; a count of 16 would still lack sector 16,
        // where the volume descriptors begin.
        img->sector_count = stream->size / img->sector_size;
        if (img->sector_count <= PVD_SECTOR) st = STATUS_MALFORMED_DATA;
    }
    if (st == STATUS_OK) st = cd_read_sector(img, PVD_SECTOR, 0, pvd, sizeof pvd);
    if (st == STATUS_OK && (pvd[0] != 1 || memcmp(pvd + 1, "CD001", 5) != 0)) st = STATUS_MALFORMED_DATA;
    if (st == STATUS_OK) {
        memcpy(img->volume_id, pvd + 40, 32);
        img->volume_id[32] = 0;
        for (int i = 31; i >= 0 && (img->volume_id[i] == ' ' || img->volume_id[i] == 0); i--) img->volume_id[i] = 0;
        // The root's directory record is embedded in the descriptor; its numbers are stored in
        // both byte orders, and the little-endian copies are read.
        const u8 *root = pvd + 156;
        img->root_lba = (u32)root[2] | (u32)root[3] << 8 | (u32)root[4] << 16 | (u32)root[5] << 24;
        img->root_size = (u32)root[10] | (u32)root[11] << 8 | (u32)root[12] << 16 | (u32)root[13] << 24;
        if (img->root_size == 0) st = STATUS_MALFORMED_DATA;
    }
    if (st != STATUS_OK) {
        cdimage_close(img);
        return st;
    }
    *image = img;
    return STATUS_OK;
}

// One directory record with its name cleaned (version and one trailing dot cut).
struct CdRecord {
    // A record gives the name's length in one byte, so 255 characters and the terminator fit.
    char name[256];
    CdImageEntry entry;
};

typedef bool (*CdRecordFn)(void *user, const CdRecord *record);

static u32 le32(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// A name that could be read as a path step of its own or that holds a
// separator is never offered: such a record cannot be reached by a path.
static bool cd_name_usable(const char *name)
{
    if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    for (const char *p = name; *p; p++)
        if (path_is_separator(*p)) return false;
    return true;
}

// Reads a directory extent whole and calls back for each usable record,
// while the callback returns true.
static Status cd_walk_dir(CdImage *image, const CdImageEntry *dir, CdRecordFn callback, void *user)
{
    u64 size = dir->size;
    // A directory cannot hold more than the whole image, so a false size is refused before memory
    // is asked for.
    if (size > image->sector_count * CD_LOGICAL_SECTOR) return STATUS_MALFORMED_DATA;
    if (size == 0) return STATUS_OK;
    u8 *buf = (u8 *)malloc((size_t)size);
    if (!buf) return STATUS_OUT_OF_MEMORY;
    Status st = STATUS_OK;
    for (u64 done = 0; done < size && st == STATUS_OK;) {
        u32 piece = size - done < CD_LOGICAL_SECTOR ? (u32)(size - done) : CD_LOGICAL_SECTOR;
        st = cd_read_sector(image, (u64)dir->lba + done / CD_LOGICAL_SECTOR, 0, buf + done, piece);
        done += piece;
    }
    u64 pos = 0;
    while (st == STATUS_OK && pos < size) {
        u32 length = buf[pos];
        if (length == 0) {
            // Records never cross a sector; the rest of this one is padding.
            pos = (pos / CD_LOGICAL_SECTOR + 1) * CD_LOGICAL_SECTOR;
            continue;
        }
        // The fixed bytes must lie within the record, and the record within the buffer, before its
        // other fields are read.
        if (length < DIR_RECORD_MIN || size - pos < length) {
            st = STATUS_MALFORMED_DATA;
            break;
        }
        const u8 *rec = buf + pos;
        u32 name_length = rec[32];
        if (33 + name_length > length) {
            st = STATUS_MALFORMED_DATA;
            break;
        }
        pos += length;
        // The one-byte names 0 and 1 stand for the directory itself and its parent.
        if (name_length == 1 && (rec[33] == 0 || rec[33] == 1)) continue;
        CdRecord r;
        memcpy(r.name, rec + 33, name_length);
        r.name[name_length] = 0;
        // With a zero inside, the string would be shorter than the stored name and could match
        // something else.
        if (memchr(rec + 33, 0, name_length)) continue;
        // "README.;1" becomes "README." here and "README" below.
        char *semicolon = strchr(r.name, ';');
        if (semicolon) *semicolon = 0;
        u64 n = strlen(r.name);
        if (n > 0 && r.name[n - 1] == '.') r.name[n - 1] = 0;
        if (!cd_name_usable(r.name)) continue;
        r.entry.lba = le32(rec + 2);
        r.entry.size = le32(rec + 10);
        r.entry.is_dir = (rec[25] & ISO_FLAG_DIRECTORY) != 0;
        // Stopping early is not an error, so st stays STATUS_OK and the callback must note its own
        // result.
        if (!callback(user, &r)) break;
    }
    free(buf);
    return st;
}

// Passes the wanted name into the walk and the match out; found is needed because the walk returns
// STATUS_OK with or without a match.
struct CdFind {
    const char *component;
    bool found;
    CdImageEntry entry;
};

static bool cd_find_cb(void *user, const CdRecord *record)
{
    CdFind *f = (CdFind *)user;
    if (ascii_casecmp(record->name, f->component) != 0) return true;
    f->found = true;
    f->entry = record->entry;
    return false;
}

// Starts at the root and replaces current with each component's entry, so "data/maps" walks two
// directories. An empty path or one of separators alone gives the root, and repeated or trailing
// separators are skipped. entry stays zeroed on failure.
Status cdimage_lookup(CdImage *image, const char *path, CdImageEntry *entry)
{
    memset(entry, 0, sizeof *entry);
    CdImageEntry current{image->root_lba, image->root_size, 1};
    const char *p = path;
    for (;;) {
        while (path_is_separator(*p)) p++;
        if (!*p) break;
        const char *end = p;
        while (*end && !path_is_separator(*end)) end++;
        u64 n = (u64)(end - p);
        if (n > PATH_COMPONENT_MAX) return STATUS_NOT_FOUND;
        char component[PATH_COMPONENT_MAX + 1];
        memcpy(component, p, (size_t)n);
        component[n] = 0;
        p = end;
        if (!current.is_dir || !cd_name_usable(component)) return STATUS_NOT_FOUND;
        CdFind find{component, false, {}};
        Status st = cd_walk_dir(image, &current, cd_find_cb, &find);
        if (st != STATUS_OK) return st;
        if (!find.found) return STATUS_NOT_FOUND;
        current = find.entry;
    }
    *entry = current;
    return STATUS_OK;
}

Status cdimage_stat(CdImage *image, const char *path, bool *is_folder, u64 *size)
{
    // Either result pointer may be null; both values are cleared first, so a failed lookup leaves
    // false and 0.
    if (is_folder) *is_folder = false;
    if (size) *size = 0;
    CdImageEntry e;
    Status st = cdimage_lookup(image, path, &e);
    if (st != STATUS_OK) return st;
    if (is_folder) *is_folder = e.is_dir != 0;
    if (size) *size = e.size;
    return STATUS_OK;
}

static Status cd_file_read_at(ReadStream *stream, u64 offset, void *destination, u64 length)
{
    CdImage *image = (CdImage *)stream->context;
    u8 *out = (u8 *)destination;
    // Goes sector by sector because in a raw image the data of neighbouring sectors is not
    // contiguous. 100 bytes from offset 2000 are read as 48 from the first sector and 52 from the
    // next.
    while (length > 0) {
        u64 sector = (u64)stream->first_sector + offset / CD_LOGICAL_SECTOR;
        u32 at = (u32)(offset % CD_LOGICAL_SECTOR);
        u32 piece = CD_LOGICAL_SECTOR - at;
        if (piece > length) piece = (u32)length;
        Status st = cd_read_sector(image, sector, at, out, piece);
        if (st != STATUS_OK) return st;
        out += piece;
        offset += piece;
        length -= piece;
    }
    return STATUS_OK;
}

static void cd_file_close(ReadStream *stream)
{
    // The image in context is only borrowed and stays open.
    free(stream);
}

Status cdimage_open_file(CdImage *image, const char *path, ReadStream **stream)
{
    *stream = nullptr;
    CdImageEntry e;
    Status st = cdimage_lookup(image, path, &e);
    if (st != STATUS_OK) return st;
    if (e.is_dir) return STATUS_NOT_FOUND;
    // An extent that runs past the image is bad data, found here rather
    // than on some later read.
    u64 sectors = ((u64)e.size + CD_LOGICAL_SECTOR - 1) / CD_LOGICAL_SECTOR;
    // 4097 bytes take three sectors. The sum is made in 64 bits, so a large lba cannot wrap past
    // the check.
    if ((u64)e.lba + sectors > image->sector_count) return STATUS_MALFORMED_DATA;
    ReadStream *s = (ReadStream *)calloc(1, sizeof *s);
    if (!s) return STATUS_OUT_OF_MEMORY;
    s->size = e.size;
    s->read_at = cd_file_read_at;
    s->close = cd_file_close;
    s->context = image;
    s->first_sector = e.lba;
    *stream = s;
    return STATUS_OK;
}

// Carries the caller's callback and pointer through the walk's single user argument.
struct CdList {
    CdImageListFn callback;
    void *user;
};

static bool cd_list_cb(void *user, const CdRecord *record)
{
    CdList *l = (CdList *)user;
    return l->callback(l->user, record->name, record->entry.is_dir != 0);
}

Status cdimage_list_dir(CdImage *image, const char *path, CdImageListFn callback, void *user)
{
    CdImageEntry e;
    Status st = cdimage_lookup(image, path, &e);
    if (st != STATUS_OK) return st;
    if (!e.is_dir) return STATUS_INVALID_ARGUMENT;
    CdList list{callback, user};
    return cd_walk_dir(image, &e, cd_list_cb, &list);
}

const char *cdimage_volume_id(const CdImage *image)
{
    return image->volume_id;
}

void cdimage_close(CdImage *image)
{
    if (!image) return;
    stream_close(image->stream);
    free(image);
}
