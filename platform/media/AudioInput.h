#pragma once

#include <cstdint>
#include <span>

namespace sys {

// A source of recorded sound: mono samples at the rate it was opened for, read in order.
// A source that has nothing more to give reads silence.
class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual void read(std::span<std::int16_t> out) = 0;
};

}  // namespace sys
