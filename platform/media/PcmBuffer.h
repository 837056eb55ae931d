#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sys {

// Linear PCM in memory: signed 16-bit samples, channels interleaved.
struct PcmBuffer {
    int sampleRate = 8000;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double duration() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
    // The same audio cut after its first `count` frames.
    PcmBuffer firstFrames(std::size_t count) const {
        PcmBuffer out{sampleRate, channels, {}};
        const std::size_t n =
            std::min(frames(), count) * static_cast<std::size_t>(channels > 0 ? channels : 0);
        out.samples.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
        return out;
    }
};

}  // namespace sys
