#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace testing {

// Every test gets a fresh sandbox root, a manual clock on the main run loop, a clean
// notification centre and every singleton back in its first state.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sys::ManualClock& clock() { return *clock_; }
    sys::RunLoop& loop() { return sys::RunLoop::main(); }
    const std::filesystem::path& sandbox() const { return root_; }

    // Counts the posts of the notification `name` for the rest of the test.
    const int& count(const char* name);

private:
    std::shared_ptr<sys::ManualClock> clock_;
    std::filesystem::path root_;
    std::vector<std::unique_ptr<int>> counters_;
};

// Resets process-wide state without a fixture (for tests that build their own).
void resetProcessState();

}  // namespace testing
