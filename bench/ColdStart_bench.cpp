// Cold start to the first screen: from a reset process with a signed-in man on disk to his
// home installed under his tab bar, headless. No baseline: it runs inside a process that has
// loaded and warmed every library; the whole launch is timed beside a bare program by
// scripts/bench (bench/launch/).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "account/UserCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "shell/drapolixAppDelegate.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

// A sandbox holding the user file of a signed-in man, as a previous run leaves it.
class Sandbox {
public:
    Sandbox()
        : root_(fs::temp_directory_path() / ("drapolix-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        testing::resetProcessState();
        sys::Paths::setRootForTesting(root_);
        auto man = std::make_shared<UserInfo>();
        man->setUserID("42");
        man->setAccessToken("token-42");
        man->setGender(1);
        UserCenter::sharedInstance().saveCurrentUser(man);
    }
    ~Sandbox() {
        testing::resetProcessState();
        sys::Paths::setRootForTesting({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

private:
    fs::path root_;
};

void BM_ColdStartToRoleHome(benchmark::State& state) {
    const Sandbox sandbox;
    for (auto _ : state) {
        state.PauseTiming();
        sys::DispatchQueue::global().waitUntilIdle();
        testing::resetProcessState();
        state.ResumeTiming();

        auto delegate = std::make_shared<drapolixAppDelegate>();
        sys::Application::shared().launch(delegate);
        const auto home = delegate->rootNavigatorController()->topViewController();
        if (!home || home->className() != "HomeOfMensVC" || !delegate->managerView()) {
            state.SkipWithError("the man's home was not installed");
            break;
        }
        benchmark::DoNotOptimize(home);
    }
    sys::DispatchQueue::global().waitUntilIdle();
}
BENCHMARK(BM_ColdStartToRoleHome)->Unit(benchmark::kMicrosecond);

}  // namespace
