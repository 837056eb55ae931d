#pragma once

#include <functional>

namespace sys {

// Process-wide singletons register how to return to their first state, so that tests sharing
// one process never see each other's leftovers. The common test fixture calls resetAll().
class TestReset {
public:
    static void add(std::function<void()> reset);
    static void resetAll();
    // resetAll() ran in this process: it is a test's, and a singleton made only now starts in
    // the state a reset gives.
    static bool hasRun();
};

}  // namespace sys
