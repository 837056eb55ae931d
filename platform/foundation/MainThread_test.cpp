#include "platform/foundation/MainThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// The thread a test runs on is the one the app's `main` runs the main run loop on: the
// process's first. A worker's is not.
TEST(MainThreadTest, IsTheProcesssFirstThreadAlone) {
    EXPECT_TRUE(sys::isMainThread());
    bool onWorker = true;
    std::thread worker([&] { onWorker = sys::isMainThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

// Where thread affinity is checked, the check lets the main thread go on and ends the process
// on any other, naming what ran there.
TEST(MainThreadDeathTest, TheCheckEndsTheProcessOffTheMainThreadOnly) {
    if (!sys::checksThreadAffinity()) GTEST_SKIP() << "this build checks no thread affinity";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sys::expectMainThread("a step on the main thread");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_DEATH(
        {
            std::thread worker([] { sys::expectMainThread("a worker's step"); });
            worker.join();
        },
        "a worker's step off the main thread");
}

}  // namespace
