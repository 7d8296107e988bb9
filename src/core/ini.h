// The INI dialect of the program's own text files (settings and saved
// games): ini_parse reads text into an IniDocument whose every part lives in
// the caller's arena; the writers append sections and keys to a StrBuf, with
// quoting that is the exact inverse of the reader's unquoting.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "core/strbuf.h"

constexpr u32 INI_MAX_LINES = 10000000;

struct IniKey {
    const char *name;   // trimmed text before the first '='
    const char *value;  // unquoted, comment cut
    i32 line;           // 1-based
};

struct IniSection {
    const char *name;  // trimmed text between the brackets, may be empty
    i32 line;          // 1-based line of the header; 0 for the unnamed section
    IniKey *keys;      // its run in the document's key array; null when the document has no key
    u32 key_count;
};

struct IniDocument {
    IniSection *sections;  // file order; the first is the unnamed section
    u32 section_count;     // at least 1 after a successful parse
};

// Clears the document first and sets *error_line (optional) to 0. Syntax
// errors are STATUS_MALFORMED_DATA, failed allocations STATUS_OUT_OF_MEMORY;
// both give the 1-based line at fault and leave the document empty.
Status ini_parse(const char *text, u64 length, Arena *arena, IniDocument *document, u32 *error_line);
// The value of the first key named exactly so (case-sensitive) in this section only, or null.
const char *ini_section_get(const IniSection *section, const char *key);

// "[name]\n", preceded by a newline when the buffer already holds text.
void ini_write_section(StrBuf *buffer, const char *name);
// "key = value", then "  # comment" when the comment is not null or empty, then a newline.
void ini_write_keyf(StrBuf *buffer, const char *key, const char *comment, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// A string value, quoted only when it would not read back as itself plainly.
void ini_write_key_string(StrBuf *buffer, const char *key, const char *value);
