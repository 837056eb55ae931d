/*
 * Makes the one shared pasteboard on first use and registers its clearing with TestReset once.
 */
#include "platform/uikit/Pasteboard.h"

#include "platform/foundation/TestReset.h"

namespace sys {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    static const bool registered = (TestReset::add([] { board.resetForTesting(); }), true);
    (void)registered;
    return board;
}

}  // namespace sys
