#pragma once

#include <utility>

#include "platform/foundation/BoundStep.h"

// A step no session owns: the platform's own work (a kit handing on an answer it was given
// bound, a widget's animation), a test's, and the programs beside the app (the demo service,
// the IM test peer). The app's folders never include this header outside their tests; the
// suite's SessionRuleCheck refuses it there.

namespace sys {

template <class Step>
Bound<Step> unbound(Step step) {
    return UnboundSteps::make(std::move(step));
}

}  // namespace sys
