/*
 * Builds the one shared URL cache on first use and registers its reset for tests.
 */
#include "platform/uikit/URLCache.h"

#include "platform/foundation/TestReset.h"

namespace sys {

URLCache& URLCache::shared() {
    static URLCache cache;
    // The initializer of a static runs once, so repeated calls add a single reset callback.
    static const bool registered = (TestReset::add([] { cache.resetForTesting(); }), true);
    (void)registered;
    return cache;
}

}  // namespace sys
