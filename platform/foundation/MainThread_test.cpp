#include "platform/foundation/MainThread.h"

#include <gtest/gtest.h>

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
    sys::expectMainThread("a test's own check");  // passes on the main thread in every build
}

}  // namespace
