/*
 * Builds the one shared screen on first use and registers its test reset to default size and
 * scale.
 */
#include "platform/uikit/Screen.h"

#include "platform/foundation/TestReset.h"

namespace sys {

Screen& Screen::main() {
    static Screen screen;
    static const bool registered = (TestReset::add([] { screen.resetForTesting(); }), true);
    (void)registered;
    return screen;
}

void Screen::resetForTesting() {
    size_ = {320, 568};
    scale_ = 2;
}

}  // namespace sys
