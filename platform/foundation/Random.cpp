/*
 * Hands out 32-bit numbers from one engine shared by the whole process, or from a function that
 * tests put in its place. One mutex guards both, so a draw and a switch cannot overlap. Hex ids
 * take another path, straight from getrandom(2), and touch neither.
 */
#include "platform/foundation/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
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
    // Called with the mutex held, so a pinned function must not draw from or reset this source
    // itself: it would deadlock.
    if (s.pinned) return s.pinned();
    return static_cast<std::uint32_t>(s.engine());
}

std::string Random::unguessableHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the rest is
    // requested again.
    while (filled < random.size()) {
        const ssize_t got = ::getrandom(random.data() + filled, random.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes);
    for (const unsigned char byte : random) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
    }
    return hex;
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
    // Shared, so copies of the function keep one position.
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
