#include "platform/foundation/Random.h"

#include <memory>
#include <mutex>
#include <random>

#include "platform/foundation/TestReset.h"

namespace sys {
namespace {

struct Source {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
    std::function<std::uint32_t()> pinned;
};

Source& source() {
    static Source s;
    static const bool registered = (TestReset::add([] { Random::resetForTesting(); }), true);
    (void)registered;
    return s;
}

}  // namespace

std::uint32_t Random::uniform32() {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    if (s.pinned) return s.pinned();
    return static_cast<std::uint32_t>(s.engine());
}

void Random::setSourceForTesting(std::function<std::uint32_t()> pinned) {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.pinned = std::move(pinned);
}

void Random::setSequenceForTesting(std::vector<std::uint32_t> values) {
    if (values.empty()) {
        setSourceForTesting({});
        return;
    }
    auto next = std::make_shared<std::size_t>(0);
    setSourceForTesting([values = std::move(values), next] {
        const std::uint32_t value = values[*next];
        *next = (*next + 1) % values.size();
        return value;
    });
}

void Random::resetForTesting() {
    setSourceForTesting({});
}

}  // namespace sys
