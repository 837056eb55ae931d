#pragma once

#include <memory>

#include "platform/media/AudioInput.h"
#include "platform/media/AudioOutput.h"

namespace sys {

// The machine's microphone and speakers through SDL2's audio, opened only when asked for. On a
// machine without sound devices every open answers none.
class SdlAudio {
public:
    SdlAudio() = delete;

    static bool hasCaptureDevice();
    static bool hasPlaybackDevice();
    // The default microphone, mono 16-bit at `sampleRate` (SDL converts).
    static std::unique_ptr<AudioInput> openCapture(int sampleRate);
    // Each clip gets the default speakers for as long as it plays.
    static std::unique_ptr<AudioOutput> openPlayback();
    // The end of the process (main thread): the devices still open are closed and the sound
    // system stops, its threads joined; nothing opens afterwards.
    static void shutdown();
};

}  // namespace sys
