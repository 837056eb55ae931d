#pragma once

#include <memory>
#include <mutex>

#include "homes/HomeManagerView.h"
#include "platform/foundation/TestReset.h"

// One tab bar per role for the process. The window holds a bar once it is installed, so the one
// instance is shared by pointer.
template <class Bar>
class RoleTabBar : public HomeManagerView {
public:
    static std::shared_ptr<Bar> sharedInstance() {
        [[maybe_unused]] static const bool registered =
            (sys::TestReset::add([] { resetForTesting(); }), true);
        const std::lock_guard lock(state().mutex);
        auto& bar = state().bar;
        if (!bar) {
            bar = std::make_shared<Bar>();
            bar->initializeData();
        }
        return bar;
    }

    // Takes the bar off the window and forgets it; the next use builds a new one.
    static void resetForTesting() {
        std::shared_ptr<Bar> bar;
        {
            const std::lock_guard lock(state().mutex);
            bar.swap(state().bar);
        }
        if (bar) bar->removeFromSuperview();
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<Bar> bar;
    };

    static State& state() {
        static State s;
        return s;
    }
};
