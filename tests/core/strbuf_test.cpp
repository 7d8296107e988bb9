/*
 * Drives the growing text buffer through its whole life: no storage after init, storage from the
 * first append, and zeroed fields after free. A std::string built alongside serves as the
 * reference.
 */
#include "core/strbuf.h"

#include <gtest/gtest.h>

#include <string>

TEST(StrBuf, ManyAppendsGrowTheText)
{
    StrBuf b;
    strbuf_init(&b);
    EXPECT_EQ(b.data, nullptr);
    std::string expected;
    for (int i = 0; i < 3000; i++) {
        strbuf_appendf(&b, "%d:%s;", i, i % 7 ? "x" : "a longer piece of text");
        expected += std::to_string(i) + ":" + (i % 7 ? "x" : "a longer piece of text") + ";";
        // Strictly greater, because the terminating NUL needs a byte that length doesn't count.
        ASSERT_GT(b.capacity, b.length);
    }
    std::string big(100000, 'q');
    strbuf_appendf(&b, "%s", big.c_str());
    expected += big;
    ASSERT_FALSE(b.failed);
    EXPECT_EQ(b.length, expected.size());
    EXPECT_EQ(std::string(b.data), expected);
    strbuf_free(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(b.capacity, 0u);
}

TEST(StrBuf, EmptyAppendStillTerminates)
{
    StrBuf b;
    strbuf_init(&b);
    strbuf_appendf(&b, "%s", "");
    ASSERT_NE(b.data, nullptr);
    EXPECT_STREQ(b.data, "");
    EXPECT_EQ(b.length, 0u);
    strbuf_free(&b);
}

TEST(StrBuf, AFailedBufferIgnoresAppends)
{
    StrBuf b;
    strbuf_init(&b);
    strbuf_appendf(&b, "kept");
    // Set by hand, so the failed state is reached without exhausting memory; text appended earlier
    // must survive.
    b.failed = 1;
    strbuf_appendf(&b, " lost");
    EXPECT_STREQ(b.data, "kept");
    EXPECT_EQ(b.length, 4u);
    strbuf_free(&b);
    EXPECT_EQ(b.failed, 0);
}
