/*
 * Pins the words given for status codes and the lines the logger writes to stderr. The log test
 * captures stderr around a batch of calls and compares the whole text, so a missing, extra or
 * reordered line fails it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "core/status.h"
#include "support/capture.h"

TEST(Status, TextsOfEveryCode)
{
    struct Case {
        Status status;
        const char *text;
    } cases[] = {
        {STATUS_OK, "ok"},
        {STATUS_INVALID_ARGUMENT, "invalid argument"},
        {STATUS_OUT_OF_MEMORY, "out of memory"},
        {STATUS_IO_ERROR, "I/O error"},
        {STATUS_NOT_FOUND, "not found"},
        {STATUS_MALFORMED_DATA, "malformed data"},
        {STATUS_UNSUPPORTED, "unsupported"},
        {STATUS_NOT_A_FILE, "not a file"},
        {8, "unknown error"},
        {0xFFFFFFFFu, "unknown error"},
    };
    // Codes past the named ones, such as 8 and 0xFFFFFFFF, must still give printable text.
    for (const Case &c : cases) EXPECT_STREQ(status_text(c.status), c.text) << c.status;
}


TEST(Log, LinesCarryTheirLevelAndRespectTheThreshold)
{
    std::string text = capture_stderr([] {
        log_message(LOG_DEBUG, "hidden %d", 1);
        log_message(LOG_INFO, "shown %s", "info");
        log_message(LOG_WARN, "cannot read %s", "LEVELS.TXT");
        log_message(LOG_ERROR, "%d%%", 50);
    });
    EXPECT_EQ(text, "[info] shown info\n[warn] cannot read LEVELS.TXT\n[error] 50%\n");

    text = capture_stderr([] {
        log_set_level(LOG_ERROR);
        log_message(LOG_WARN, "quiet");
        log_message(LOG_ERROR, "loud");
        log_set_level(LOG_DEBUG);
        log_message(LOG_DEBUG, "debug now");
        // The threshold outlives the capture, so it goes back to the info level the first half
        // relies on.
        log_set_level(LOG_INFO);
    });
    EXPECT_EQ(text, "[error] loud\n[debug] debug now\n");
}
