/*
 * Keeps a process-wide list of reset functions and runs them in reverse order of registration. A
 * mutex guards the list and the flag.
 */
#include "platform/foundation/TestReset.h"

#include <mutex>
#include <vector>

namespace sys {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
    bool ran = false;
};

Registry& registry() {
    // Made on first use, so add() also works during static initialization.
    static Registry r;
    return r;
}

}  // namespace

void TestReset::add(std::function<void()> reset) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.resets.push_back(std::move(reset));
}

void TestReset::resetAll() {
    std::vector<std::function<void()>> resets;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Copied so the resets run without the lock: one that calls add() or hasRun() would
        // otherwise deadlock.
        resets = r.resets;
        r.ran = true;
    }
    // Later singletons often build on earlier ones: undo them first.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}

bool TestReset::hasRun() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.ran;
}

}  // namespace sys
