// The logger: level-tagged lines on standard error, written when their level
// is at least the process-wide threshold (info unless lowered).
#pragma once

#include "core/types.h"

typedef u32 LogLevel;

enum : LogLevel {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARN = 2,
    LOG_ERROR = 3,
};

extern LogLevel g_log_threshold;

// Writes "[level] message\n" to standard error when level >= the threshold.
void log_message(LogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void log_set_level(LogLevel level);
