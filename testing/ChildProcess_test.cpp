#include "testing/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

// A service logs a request before it answers it, and a test counts the logged requests once the
// answer is seen: the line must be in the output by then, though the collecting thread may not
// have run since. The program's stop stands in for its answer here.
TEST(ChildProcessTest, WhatTheProgramWroteBeforeItAnsweredIsInItsOutputOnceItAnswered) {
    for (int run = 0; run < 50; ++run) {
        testing::ChildProcess program({"sh", "-c", "echo said; kill -STOP $$; echo more"});
        ASSERT_TRUE(program.waitUntilStopped());
        EXPECT_EQ(program.output(), "said\n") << "run " << run;
        program.resume();
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.output(), "said\nmore\n");
    }
}

TEST(ChildProcessTest, WaitingForOutputEndsWhenTheProgramClosesIt) {
    testing::ChildProcess program({"sh", "-c", "echo one; echo two >&2"});
    EXPECT_TRUE(program.waitForOutput(
        [](const std::string& out) { return out.find("two") != std::string::npos; },
        std::chrono::seconds(30)));
    EXPECT_FALSE(program.waitForOutput(
        [](const std::string& out) { return out.find("three") != std::string::npos; },
        std::chrono::seconds(30)));
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.output(), "one\ntwo\n");
}

}  // namespace
