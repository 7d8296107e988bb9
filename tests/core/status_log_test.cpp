#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "core/status.h"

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
        {7, "unknown error"},
        {0xFFFFFFFFu, "unknown error"},
    };
    for (const Case &c : cases) EXPECT_STREQ(status_text(c.status), c.text) << c.status;
}

// Runs f with standard error sent to a temporary file and returns what it wrote.
template <typename F> static std::string capture_stderr(F f)
{
    fflush(stderr);
    char path[] = "/tmp/vmlog-XXXXXX";
    int fd = mkstemp(path);
    int saved = dup(2);
    dup2(fd, 2);
    f();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
    close(fd);
    unlink(path);
    return text;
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
        log_set_level(LOG_INFO);
    });
    EXPECT_EQ(text, "[error] loud\n[debug] debug now\n");
}
