#include "core/log.h"

#include <cstdarg>
#include <cstdio>

LogLevel g_log_threshold = LOG_INFO;

static const char *const LOG_LEVEL_NAMES[] = {"debug", "info", "warn", "error"};

void log_message(LogLevel level, const char *format, ...)
{
    if (level < g_log_threshold || level > LOG_ERROR) return;
    // One formatted line, written with a single call so lines from the
    // program and from SDL do not interleave mid-line.
    char line[2048];
    int head = snprintf(line, sizeof line, "[%s] ", LOG_LEVEL_NAMES[level]);
    va_list args;
    va_start(args, format);
    int body = vsnprintf(line + head, sizeof line - (size_t)head - 1, format, args);
    va_end(args);
    size_t len = (size_t)head + (body < 0 ? 0 : (size_t)body);
    if (len > sizeof line - 2) len = sizeof line - 2;
    line[len++] = '\n';
    fwrite(line, 1, len, stderr);
    fflush(stderr);
}

void log_set_level(LogLevel level)
{
    g_log_threshold = level;
}
