// A growable text builder for the files the program writes. The text is on
// the heap and belongs to the buffer's owner, who frees it with strbuf_free.
// A failed allocation sets `failed`; later appends are then ignored, so the
// owner checks the flag once before writing the text out.
#pragma once

#include "core/types.h"

#include <cstdarg>

struct StrBuf {
    char *data;    // NUL-terminated once anything was appended; null while empty
    u64 length;    // characters written
    u64 capacity;  // bytes allocated
    u8 failed;
};

void strbuf_init(StrBuf *buffer);
void strbuf_free(StrBuf *buffer);
void strbuf_appendf(StrBuf *buffer, const char *format, ...) __attribute__((format(printf, 2, 3)));
void strbuf_vappendf(StrBuf *buffer, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
