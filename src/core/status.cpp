/*
 * Maps a status number to its text by array index, so the table must keep the enum's order.
 */
#include "core/status.h"

static const char *const STATUS_TEXTS[] = {
    "ok", "invalid argument", "out of memory", "I/O error", "not found", "malformed data", "unsupported", "not a file",
};

const char *status_text(Status status)
{
    if (status < sizeof STATUS_TEXTS / sizeof STATUS_TEXTS[0]) return STATUS_TEXTS[status];
    return "unknown error";
}
