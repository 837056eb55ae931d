#include "testing/SandboxTest.h"

#include <atomic>
#include <string>

#include <unistd.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"

namespace testing {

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
    // The process's IM client talks to the IM service inside the process; tests of the
    // network transport make their own clients.
    sys::Config::shared().setForTesting("im_transport", "hub");
    clock_ = std::make_shared<sys::ManualClock>();
    sys::RunLoop::main().setClock(clock_);
}

void SandboxTest::TearDown() {
    resetProcessState();
    sys::Paths::setRootForTesting({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

}  // namespace testing
