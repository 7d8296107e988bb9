// Runs a piece of code with standard error captured, for checking the lines
// the logger and the "velmorane: " reports write.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <typename F> std::string capture_stderr(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}
