#pragma once

#include <cstddef>

namespace sys {

// The shared cache of URL responses that web views load through. Nothing is cached in this
// headless build; removals are counted so that tests can see them.
class URLCache {
public:
    static URLCache& shared();
    URLCache(const URLCache&) = delete;
    URLCache& operator=(const URLCache&) = delete;

    void removeAllCachedResponses() { ++removals_; }
    std::size_t removeAllCount() const { return removals_; }

    void resetForTesting() { removals_ = 0; }

private:
    URLCache() = default;
    std::size_t removals_ = 0;
};

}  // namespace sys
