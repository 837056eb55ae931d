#pragma once

#include <memory>

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

// A repeating timer on the main run loop that calls `tick` on the view every `interval`
// seconds while the view lives; it holds the view weakly and stops itself once the view has
// gone. The view keeps the timer to stop it earlier.
template <class V>
std::shared_ptr<sys::Timer> scheduleRepeatingTimer(V& view, double interval, void (V::*tick)()) {
    const std::weak_ptr<sys::View> weakView = view.weak_from_this();
    return timerInSession(interval, true, [weakView, tick](sys::Timer& timer) {
        if (const auto self = std::static_pointer_cast<V>(weakView.lock())) {
            ((*self).*tick)();
        } else {
            timer.invalidate();
        }
    });
}
