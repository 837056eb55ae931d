/*
 * Records by the clock rather than by a stream of callbacks: capture() works out how many samples
 * should exist by now and reads the missing ones from the input. Metering, stopping and
 * destruction all go through it, so the buffer catches up whenever one of them runs. Samples stay
 * in memory while recording; the file is written empty at the start and in full at the end.
 */
#include "platform/media/AudioRecorder.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioSession.h"

namespace sys {
namespace {

// Also the floor for decibels(), since the logarithm of 0 has no finite value.
constexpr float kSilenceDb = -160;

// `level` is in sample units: 32768 gives 0 dB, 16384 about -6 dB.
float decibels(double level) {
    if (level <= 0) return kSilenceDb;
    return static_cast<float>(std::max<double>(kSilenceDb, 20 * std::log10(level / 32768.0)));
}

// The comparison is case-sensitive, as in create(), which refuses ".CAF".
bool isCaf(const std::filesystem::path& url) {
    return url.extension() == ".caf";
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(std::filesystem::path url,
                                                     const AudioRecorderSettings& settings,
                                                     Error* error) {
    const auto refuse = [&](const char* reason) -> std::shared_ptr<AudioRecorder> {
        if (error) *error = Error{reason, -1};
        return nullptr;
    };
    const auto extension = url.extension();
    if (extension != ".caf" && extension != ".wav") return refuse("the file type is not supported");
    // Non-interleaved settings pass, as the layout makes no difference with a single channel.
    if (settings.formatID != kAudioFormatLinearPCM || settings.linearPCMIsFloat ||
        settings.linearPCMBitDepth != 16 || settings.linearPCMIsBigEndian) {
        return refuse("only 16-bit little-endian integer PCM is recorded");
    }
    // The default settings ask for two channels, so callers must set this to 1.
    if (settings.numberOfChannels != 1) return refuse("only one channel is recorded");
    // Written as a negated range so that a NaN rate is refused too.
    if (!(settings.sampleRate >= 1000 && settings.sampleRate <= 192000))
        return refuse("bad sample rate");
    return std::make_shared<AudioRecorder>(std::move(url), settings);
}

AudioRecorder::AudioRecorder(std::filesystem::path url, const AudioRecorderSettings& settings)
    : url_(std::move(url)), settings_(settings) {
    // A fractional rate is cut to a whole number, and all later sample counts use that number.
    recorded_.sampleRate = static_cast<int>(settings.sampleRate);
    recorded_.channels = 1;
}

AudioRecorder::~AudioRecorder() {
    // Released while recording: what was recorded stays in the file.
    if (recording_) {
        // Nothing is posted to the delegate here: a weak pointer to this object can no longer be
        // locked during destruction.
        capture();
        writeFile(recorded_);
    }
}

bool AudioRecorder::prepareToRecord() {
    return writeFile(PcmBuffer{recorded_.sampleRate, 1, {}});
}

bool AudioRecorder::record() {
    if (recording_) return true;
    AudioSession& session = AudioSession::sharedInstance();
    if (session.recordPermission() != RecordPermission::Granted || !session.canRecord())
        return false;
    // Replaces an earlier recording at the same path, but only after the permission and session
    // checks have passed.
    if (!prepareToRecord()) return false;
    meteredUpTo_ = 0;
    averagePower_ = peakPower_ = kSilenceDb;
    // The recording runs from this call. The first opening of the device starts the sound
    // system (its library, its server, the drivers' probe): counted from the end of that, the
    // first clip of a run came short by the time it took. What the device could not hear
    // meanwhile is silence at the clip's head.
    startTime_ = RunLoop::main().now();
    input_ = AudioDevice::shared().openInput(recorded_.sampleRate);
    // Drops the previous recording's samples. If opening took 0.25 s at 8000 Hz, 2000 zeros go in,
    // and capture() then counts them as already taken.
    recorded_.samples.assign(static_cast<std::size_t>(std::llround(
                                 (RunLoop::main().now() - startTime_) * recorded_.sampleRate)),
                             0);
    recording_ = true;
    return true;
}

void AudioRecorder::capture() {
    if (!recording_ || !input_) return;
    const double elapsed = std::max(0.0, RunLoop::main().now() - startTime_);
    // Rounded: clock times far from zero carry errors far above a sample's length.
    const auto due = static_cast<std::size_t>(std::llround(elapsed * recorded_.sampleRate));
    const std::size_t have = recorded_.samples.size();
    if (due <= have) return;
    // The span is made after the resize, which may move the samples. With 8000 due and 6000
    // present, the input fills the last 2000.
    recorded_.samples.resize(due);
    input_->read(std::span<std::int16_t>(recorded_.samples).subspan(have));
}

void AudioRecorder::stop() {
    if (!recording_) return;
    // Must run while `recording_` is still set and the input still open, or the sound since the
    // last capture would be lost.
    capture();
    recording_ = false;
    input_.reset();
    recordedDuration_ = recorded_.duration();
    const bool written = writeFile(recorded_);
    // Posted, so the delegate hears of the result after stop() has returned, and not at all if the
    // recorder is gone by then.
    RunLoop::main().post(unbound([weak = weak_from_this(), written] {
        const auto self = weak.lock();
        if (!self) return;
        const auto delegate = self->delegate_.lock();
        if (!delegate) return;
        if (written) {
            delegate->audioRecorderDidFinishRecording(*self, true);
        } else {
            delegate->audioRecorderEncodeErrorDidOccur(
                *self, Error{"the recording could not be written", -1});
        }
    }));
}

double AudioRecorder::currentTime() const {
    return recording_ ? std::max(0.0, RunLoop::main().now() - startTime_) : 0.0;
}

bool AudioRecorder::deleteRecording() {
    if (recording_) return false;
    return removeFile(url_);
}

void AudioRecorder::updateMeters() {
    if (!metering_) return;
    capture();
    const auto& samples = recorded_.samples;
    // Without new samples the last readings stand, and the division below never meets a count of
    // 0.
    if (meteredUpTo_ >= samples.size()) return;
    double sumOfSquares = 0;
    int peak = 0;
    for (std::size_t i = meteredUpTo_; i < samples.size(); ++i) {
        const int s = samples[i];
        sumOfSquares += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(s));
    }
    // The average is the root mean square of the new samples: 3000 and -4000 give about 3536, or
    // -19.3 dB, with a peak of 4000, or -18.3 dB.
    averagePower_ =
        decibels(std::sqrt(sumOfSquares / static_cast<double>(samples.size() - meteredUpTo_)));
    peakPower_ = decibels(peak);
    meteredUpTo_ = samples.size();
}

float AudioRecorder::averagePowerForChannel(int channel) const {
    return metering_ && channel == 0 ? averagePower_ : kSilenceDb;
}

float AudioRecorder::peakPowerForChannel(int channel) const {
    return metering_ && channel == 0 ? peakPower_ : kSilenceDb;
}

bool AudioRecorder::writeFile(const PcmBuffer& pcm) const {
    // Anything but ".caf" is written as WAV; create() lets only these two extensions through.
    return writeFileAtomically(url_,
                               isCaf(url_) ? AudioFile::encodeCaf(pcm) : AudioFile::encodeWav(pcm));
}

}  // namespace sys
