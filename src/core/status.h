// The result code of every fallible operation and its constant text.
// Operations clear their out-parameters first and fill them only on success.
#pragma once

#include "core/types.h"

typedef u32 Status;

enum : Status {
    STATUS_OK = 0,
    STATUS_INVALID_ARGUMENT = 1,
    STATUS_OUT_OF_MEMORY = 2,
    STATUS_IO_ERROR = 3,
    STATUS_NOT_FOUND = 4,
    STATUS_MALFORMED_DATA = 5,
    STATUS_UNSUPPORTED = 6,
    STATUS_NOT_A_FILE = 7,  // a FIFO, a device or a socket where a file should be
};

// Constant text of a status; "unknown error" for any value not listed above.
const char *status_text(Status status);
