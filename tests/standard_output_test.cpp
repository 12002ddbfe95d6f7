// What a run prints has to arrive: a full standard output is a failure with a reason.
#include "app/standard_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Runs `print` with standard output on `device`, then finishes it; the test's own output is put
// back afterwards.
int finish_on(const char* device, void (*print)()) {
    std::cout.flush();
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int target = ::open(device, O_WRONLY);
    ::dup2(target, STDOUT_FILENO);
    ::close(target);
    print();
    const int status = finish_standard_output(EXIT_SUCCESS);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::cout.clear();
    std::clearerr(stdout);
    return status;
}

TEST(StandardOutput, AFullOutputFailsWithTheReason) {
    testing::internal::CaptureStderr();
    const int full = finish_on("/dev/full", [] { std::cout << "size: 64x32\n"; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "siltbox: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(full, EXIT_FAILURE);

    // The same output where it can go succeeds and says nothing.
    testing::internal::CaptureStderr();
    const int fine = finish_on("/dev/null", [] { std::cout << "size: 64x32\n"; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fine, EXIT_SUCCESS);

    // Output too long for one buffer fails on the way, before the last flush.
    testing::internal::CaptureStderr();
    const int long_full = finish_on("/dev/full", [] { std::cout << std::string(100000, 'x'); });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write to standard output"),
              std::string::npos);
    EXPECT_EQ(long_full, EXIT_FAILURE);
}

}  // namespace
