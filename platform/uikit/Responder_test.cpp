#include <gtest/gtest.h>

#include <chrono>

#include "testing/ChildProcess.h"

namespace {

// A row that outlives the singletons' reset list at exit ends quietly: its destructor looks at
// the first responder without registering anything with a list already destroyed (that aborted
// the program with "double free or corruption").
TEST(ResponderExitTest, ARowDestroyedAfterTheSingletonsEndsTheProgramQuietly) {
    testing::ChildProcess probe({UIKIT_EXIT_PROBE});
    EXPECT_EQ(probe.wait(), 0) << probe.output();
}

}  // namespace
