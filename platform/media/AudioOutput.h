#pragma once

#include <cstddef>

#include "platform/media/PcmBuffer.h"

namespace sys {

// The way out of one playing clip: the speakers, a WAV file a person can listen to, or (in
// tests) a log of what was played.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The clip starts playing from its first frame.
    virtual void start(const PcmBuffer& clip) = 0;
    // The clip ended, or was stopped, after its first `playedFrames` frames.
    virtual void finish(const PcmBuffer& clip, std::size_t playedFrames) = 0;
};

}  // namespace sys
