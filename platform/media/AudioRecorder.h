#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/media/AudioInput.h"
#include "platform/media/PcmBuffer.h"

namespace sys {

class AudioRecorder;

// The four-character code of linear PCM.
inline constexpr std::uint32_t kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'

// What a recording is made of.
struct AudioRecorderSettings {
    std::uint32_t formatID = kAudioFormatLinearPCM;
    double sampleRate = 44100;
    int numberOfChannels = 2;
    int linearPCMBitDepth = 16;
    bool linearPCMIsNonInterleaved = false;
    bool linearPCMIsFloat = false;
    bool linearPCMIsBigEndian = false;
};

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    // After stop(): the file is complete.
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {
        (void)recorder;
        (void)successfully;
    }
    // The file could not be written.
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const Error& error) {
        (void)recorder;
        (void)error;
    }
};

// Records the device's input (AudioDevice) into a CAF or WAV file (chosen by the file's
// extension). Time is the main run loop's clock: a recording holds as many samples as the clock
// has advanced while it ran; samples are taken from the input whenever the recorder is asked
// (meters, stop). The file exists from prepareToRecord() on and holds the whole recording once
// stop() returns. Delegate calls arrive on the main run loop.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // None, with the reason in `error`, for settings this recorder cannot write: integer linear
    // PCM of 16 bits, 1 channel, little-endian, into a ".caf" or ".wav" file.
    static std::shared_ptr<AudioRecorder> create(std::filesystem::path url,
                                                 const AudioRecorderSettings& settings,
                                                 Error* error = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::filesystem::path& url() const { return url_; }
    const AudioRecorderSettings& settings() const { return settings_; }
    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Creates the file (no samples yet); false when it cannot be written.
    bool prepareToRecord();
    // Starts recording (preparing first when needed), counted from this call even when the
    // device takes a while to open. False without the microphone permission, when the audio
    // session's category cannot record, or when the file cannot be written.
    bool record();
    // Ends the recording and writes the file.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded so far; 0 when not recording.
    double currentTime() const;
    // Seconds in the file written by the last stop().
    double recordedDuration() const { return recordedDuration_; }
    // Removes the file; refused while recording.
    bool deleteRecording();

    bool isMeteringEnabled() const { return metering_; }
    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    // Measures the samples that arrived since the last update.
    void updateMeters();
    // dB relative to full scale: 0 is the loudest, -160 silence. -160 for a channel that does
    // not exist or while metering is off.
    float averagePowerForChannel(int channel) const;
    float peakPowerForChannel(int channel) const;

    AudioRecorder(std::filesystem::path url, const AudioRecorderSettings& settings);

private:
    // Takes from the input what the clock says has been recorded by now.
    void capture();
    bool writeFile(const PcmBuffer& pcm) const;

    std::filesystem::path url_;
    AudioRecorderSettings settings_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    std::unique_ptr<AudioInput> input_;
    PcmBuffer recorded_;
    bool recording_ = false;
    double startTime_ = 0;
    double recordedDuration_ = 0;
    bool metering_ = false;
    std::size_t meteredUpTo_ = 0;
    float averagePower_ = -160;
    float peakPower_ = -160;
};

}  // namespace sys
