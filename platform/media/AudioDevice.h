#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/AudioInput.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/PcmBuffer.h"

namespace sys {

// The machine's sound hardware as the recorder and the player see it.
//
// Until useConfiguredDevices() is called (the app does it at start-up) the device is the quiet
// one tests want: recordings hear the injected samples and then silence, and played clips are
// only logged in memory. With the settings:
//   "audio_input"        "auto" (default): the microphone when the machine has one, else a
//                        generated voice; "microphone"; "signal" (the generated voice);
//                        "silence"; or the path of a WAV file to record from.
//   "audio_output"       "auto" (default): the speakers when the machine has them; "none".
//   "audio_output_file"  a WAV file that receives each clip as far as it was played.
class AudioDevice {
public:
    static AudioDevice& shared();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Takes the settings below. What "auto" finds is looked up when a device is first needed:
    // the sound system is not started (nor its libraries loaded) before. The first opening of
    // the input and the first of the output each log what they open.
    void useConfiguredDevices();

    // A recording's source, mono at `sampleRate`: injected samples first, then the chosen input.
    std::unique_ptr<AudioInput> openInput(int sampleRate);
    std::unique_ptr<AudioOutput> openOutput();

    // "silence", "generated voice", "microphone" or "file <path>".
    std::string inputDescription() const;

    // Tests: samples the next recordings hear before their source (mono, at their rate).
    void injectInput(const std::vector<std::int16_t>& samples);
    // Tests: runs inside the next input's opening, as a slow first start of the sound system
    // takes time there (the step moves the clock on).
    void setInputOpeningForTesting(std::function<void()> step);
    // Tests: every clip played since the last reset, cut where it stopped.
    std::vector<PcmBuffer> playedClips() const;
    void resetForTesting();

private:
    friend class InjectedThenSource;
    friend class DeviceOutput;

    enum class Input { Silence, Signal, Microphone, File, Auto };

    AudioDevice() = default;
    // Moves up to `count` injected samples into `out`; answers how many.
    std::size_t takeInjected(std::int16_t* out, std::size_t count);
    void logPlayed(const PcmBuffer& clip, std::size_t playedFrames);
    // Settle what "auto" chose for the input or the output, asking the sound system once.
    // Called with the lock held.
    void settleInputLocked() const;
    void settleOutputLocked() const;
    std::string describeLocked() const;

    mutable std::mutex mutex_;
    mutable Input input_ = Input::Silence;
    std::string inputFile_;
    mutable bool speakers_ = false;
    mutable bool speakersAuto_ = false;
    std::string outputFile_;
    bool logPlayed_ = true;
    // The configured devices' first opening of each side is logged, saying what it opens.
    bool announceInput_ = false;
    bool announceOutput_ = false;
    std::deque<std::int16_t> injected_;
    std::function<void()> openingForTesting_;
    std::vector<PcmBuffer> played_;
};

}  // namespace sys
