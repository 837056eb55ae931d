#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sys {

// The device's uniform 32-bit random source. Widgets draw their random colours, heights and
// durations from it; tests pin it to known numbers. Safe to use from any thread.
class Random {
public:
    Random() = delete;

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
