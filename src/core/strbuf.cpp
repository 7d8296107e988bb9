/*
 * Appends printf-style text to a heap buffer by measuring each piece and then formatting it in
 * place. strbuf_init must come first, since appending and freeing both read the fields.
 */
#include "core/strbuf.h"

#include <cstdio>
#include <cstdlib>

void strbuf_init(StrBuf *buffer)
{
    buffer->data = nullptr;
    buffer->length = 0;
    buffer->capacity = 0;
    buffer->failed = 0;
}

void strbuf_free(StrBuf *buffer)
{
    free(buffer->data);
    strbuf_init(buffer);
}

void strbuf_appendf(StrBuf *buffer, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    strbuf_vappendf(buffer, format, args);
    va_end(args);
}

void strbuf_vappendf(StrBuf *buffer, const char *format, va_list args)
{
    if (buffer->failed) return;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real write.
    va_list measure;
    va_copy(measure, args);
    int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        buffer->failed = 1;
        return;
    }
    // The extra byte is for the NUL, which length leaves out.
    if (buffer->capacity < buffer->length + (u64)n + 1) {
        // Doubling keeps a long run of small appends linear.
        u64 capacity = (buffer->capacity + (u64)n + 1) * 2;
        char *data = (char *)realloc(buffer->data, (size_t)capacity);
        if (!data) {
            // The old block survives a failed realloc and stays in data for strbuf_free.
            buffer->failed = 1;
            return;
        }
        buffer->data = data;
        buffer->capacity = capacity;
    }
    vsnprintf(buffer->data + buffer->length, (size_t)(buffer->capacity - buffer->length), format, args);
    buffer->length += (u64)n;
}
