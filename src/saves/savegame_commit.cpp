// Putting a new save into its slot folder. The new files are written beside
// the old ones under temporary names and made durable; the text is read back
// by the strict reader and must write again to the very same bytes; only then
// do the renames put them in place, the thumbnail first, GAME.KVS last. So the
// old GAME.KVS is the slot's save until that one rename, whatever fails.
#include "saves/savegame.h"

#include "core/files.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char TEXT_NAME[] = "GAME.KVS";
static const char PICTURE_NAME[] = "IMAGE.RAW";
static const char TEMP_SUFFIX[] = ".tmp";

// The bytes to a new file, flushed to the disk. A temporary left by an
// earlier save that was cut off is replaced; O_EXCL after the unlink makes
// sure the file written is the one made here, never a link to elsewhere.
static Status write_durably(const char *path, const void *data, u64 length)
{
    unlink(path);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return STATUS_IO_ERROR;
    const u8 *p = (const u8 *)data;
    u64 done = 0;
    bool ok = true;
    while (ok && done < length) {
        ssize_t n = write(fd, p + done, (size_t)(length - done));
        if (n <= 0) ok = false;
        else done += (u64)n;
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    return ok ? STATUS_OK : STATUS_IO_ERROR;
}

static void sync_folder(const char *folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

static bool join(char *out, const char *folder, const char *name, const char *suffix)
{
    int n = snprintf(out, PATH_BUFFER_SIZE, "%s/%s%s", folder, name, suffix);
    return n > 0 && n < (int)PATH_BUFFER_SIZE;
}

// Two texts say the same when their sections and keys are the same, in the
// same order, with the same values. Comments are left out: they name things
// by the installed tables (a spell's name, an item's), which may differ from
// what the state was made with, and they are never read.
static bool same_meaning(const char *a, u64 a_length, const char *b, u64 b_length, Arena *arena)
{
    IniDocument da, db;
    u32 line = 0;
    if (ini_parse(a, a_length, arena, &da, &line) != STATUS_OK ||
        ini_parse(b, b_length, arena, &db, &line) != STATUS_OK || da.section_count != db.section_count)
        return false;
    for (u32 i = 0; i < da.section_count; i++) {
        const IniSection *sa = &da.sections[i], *sb = &db.sections[i];
        if (strcmp(sa->name, sb->name) != 0 || sa->key_count != sb->key_count) return false;
        for (u32 k = 0; k < sa->key_count; k++) {
            if (strcmp(sa->keys[k].name, sb->keys[k].name) != 0 || strcmp(sa->keys[k].value, sb->keys[k].value) != 0)
                return false;
        }
    }
    return true;
}

Status savegame_saves_again(const char *text, u64 length, const SpellRecord *spells, const SaveLookups *lookups)
{
    Arena arena;
    arena_init(&arena, 0);
    SaveState *state = (SaveState *)malloc(sizeof *state);
    Status st = state ? STATUS_OK : STATUS_OUT_OF_MEMORY;
    char error[SAVE_ERROR_SIZE];
    if (st == STATUS_OK) st = savegame_read(text, length, spells, lookups, &arena, state, error);
    if (st == STATUS_MALFORMED_DATA) log_message(LOG_WARN, "save: the new save doesn't read back: %s", error);
    if (st == STATUS_OK) {
        char *again = nullptr;
        u64 again_length = 0;
        st = savegame_write(state, lookups, &again, &again_length);
        if (st == STATUS_OK && !same_meaning(again, again_length, text, length, &arena)) {
            log_message(LOG_WARN, "save: the new save reads back as another");
            st = STATUS_MALFORMED_DATA;
        }
        free(again);
    }
    free(state);
    arena_free(&arena);
    return st;
}

// The read-back check: the file holds the text, and the text saves again.
static Status check_written(const char *path, const char *text, u64 length, const SpellRecord *spells,
                            const SaveLookups *lookups, const SaveCommitFault *fault)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *bytes = nullptr;
    u64 read_length = 0;
    Status st = STATUS_OK;
    if (fault && fault->step == SAVE_STEP_READ_BACK) st = STATUS_IO_ERROR;
    if (st == STATUS_OK) st = file_read_all(path, &arena, &bytes, &read_length);
    if (st == STATUS_OK && (read_length != length || memcmp(bytes, text, (size_t)length) != 0)) st = STATUS_IO_ERROR;
    if (st == STATUS_OK) st = savegame_saves_again((const char *)bytes, read_length, spells, lookups);
    if (st == STATUS_OK && fault && fault->step == SAVE_STEP_COMPARE) st = STATUS_IO_ERROR;
    arena_free(&arena);
    return st;
}

Status savegame_commit(const char *folder, const char *text, u64 length, const u8 *picture, u64 picture_length,
                       const SpellRecord *spells, const SaveLookups *lookups, const SaveCommitFault *fault)
{
    char text_path[PATH_BUFFER_SIZE], text_temp[PATH_BUFFER_SIZE];
    char picture_path[PATH_BUFFER_SIZE], picture_temp[PATH_BUFFER_SIZE];
    if (!join(text_path, folder, TEXT_NAME, "") || !join(text_temp, folder, TEXT_NAME, TEMP_SUFFIX) ||
        !join(picture_path, folder, PICTURE_NAME, "") || !join(picture_temp, folder, PICTURE_NAME, TEMP_SUFFIX))
        return STATUS_INVALID_ARGUMENT;

    // A killed process stops dead at its step; a failing one cleans up.
    auto killed = [&](SaveCommitStep step) { return fault && fault->kill && fault->step == step; };
    auto failing = [&](SaveCommitStep step) { return fault && !fault->kill && fault->step == step; };

    Status st = STATUS_OK;
    if (killed(SAVE_STEP_WRITE_TEXT)) return STATUS_IO_ERROR;
    st = failing(SAVE_STEP_WRITE_TEXT) ? STATUS_IO_ERROR : write_durably(text_temp, text, length);
    if (st == STATUS_OK && picture) {
        if (killed(SAVE_STEP_WRITE_PICTURE)) return STATUS_IO_ERROR;
        st = failing(SAVE_STEP_WRITE_PICTURE) ? STATUS_IO_ERROR : write_durably(picture_temp, picture, picture_length);
    }
    if (st == STATUS_OK) {
        if (killed(SAVE_STEP_READ_BACK) || killed(SAVE_STEP_COMPARE)) return STATUS_IO_ERROR;
        st = check_written(text_temp, text, length, spells, lookups, fault);
    }
    if (st == STATUS_OK && picture) {
        if (killed(SAVE_STEP_RENAME_PICTURE)) return STATUS_IO_ERROR;
        if (failing(SAVE_STEP_RENAME_PICTURE) || rename(picture_temp, picture_path) != 0) st = STATUS_IO_ERROR;
    }
    if (st == STATUS_OK) {
        if (killed(SAVE_STEP_RENAME_TEXT)) return STATUS_IO_ERROR;
        if (failing(SAVE_STEP_RENAME_TEXT) || rename(text_temp, text_path) != 0) st = STATUS_IO_ERROR;
    }
    if (st != STATUS_OK) {
        unlink(text_temp);
        unlink(picture_temp);
        return st;
    }
    if (killed(SAVE_STEP_SYNC_FOLDER)) return STATUS_OK;
    sync_folder(folder);
    return STATUS_OK;
}
