#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sys {

// The device's uniform 32-bit random source. Widgets draw their random colours, heights and
// durations from it; tests pin it to known numbers. Safe to use from any thread.
// It is no secret: a few numbers drawn give the rest away. What must not be guessed (a
// payment's nonce, a trade's identity) comes from unguessableHex, which nothing pins.
class Random {
public:
    Random() = delete;

    // `bytes` bytes of the system's cryptographic random source (getrandom(2)) as lower-case
    // hex digits. Aborts when the system has no such source: an id that can be guessed is
    // worse than none.
    static std::string unguessableHex(std::size_t bytes = 16);

    // A uniform number in 0 .. 2^32 - 1.
    static std::uint32_t uniform32();

    // Until reset, answers come from `source` instead.
    static void setSourceForTesting(std::function<std::uint32_t()> source);
    // Until reset, answers are `values` in turn, starting again after the last.
    static void setSequenceForTesting(std::vector<std::uint32_t> values);
    // Back to the device's source.
    static void resetForTesting();
};

}  // namespace sys
