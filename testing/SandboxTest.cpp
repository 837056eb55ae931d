#include "testing/SandboxTest.h"

#include <atomic>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"

namespace testing {
namespace {

// The process's IM client talks to the IM service inside the process (the application's
// default is XMPP); tests of the network transport make clients of their own. Set in the
// environment, where resetting the settings leaves it, before main, while no thread runs.
[[maybe_unused]] const bool imServiceInProcess = [] {
    ::setenv("DRAPOLIX_IM_TRANSPORT", "hub", 1);
    return true;
}();

}  // namespace

void resetProcessState() {
    sys::TestReset::resetAll();
    sys::NotificationCenter::defaultCenter().resetForTesting();
    sys::RunLoop::main().resetForTesting();
}

void SandboxTest::SetUp() {
    static std::atomic<unsigned> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("drapolix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    resetProcessState();
    sys::Paths::setRootForTesting(root_);
    clock_ = std::make_shared<sys::ManualClock>();
    sys::RunLoop::main().setClock(clock_);
}

const int& SandboxTest::count(const char* name) {
    counters_.push_back(std::make_unique<int>(0));
    int* counter = counters_.back().get();
    sys::NotificationCenter::defaultCenter().addObserver(
        counter, name, [counter](const sys::Notification&) { ++*counter; });
    return *counter;
}

void SandboxTest::TearDown() {
    resetProcessState();
    sys::Paths::setRootForTesting({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace testing
