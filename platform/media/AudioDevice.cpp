/*
 * Chooses where recordings get their samples and where played clips go. The settings are only
 * noted at first; an "auto" choice is settled, under the lock, when an input or output is opened
 * or the input is described. An opened input drains the device's shared queue of injected samples
 * before it turns to its own source, and an opened output passes each clip to the speakers, the
 * in-memory log and a WAV file, as chosen. The mutex guards the device's own state and is not
 * recursive, so methods ending in Locked expect it held, while takeInjected and logPlayed take it
 * themselves.
 */
#include "platform/media/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestReset.h"
#include "platform/media/AudioFile.h"
#include "platform/media/SdlAudio.h"

namespace sys {
namespace {

// Also the fallback when a file or another source cannot be opened, so a reader is always given an
// input.
class SilenceInput final : public AudioInput {
public:
    void read(std::span<std::int16_t> out) override { std::fill(out.begin(), out.end(), 0); }
};

// Something a person recognises as a voice: a pitch that wanders around 130 Hz, harmonics
// shaped by two vowel-like resonances, syllables about four times a second and a short pause
// every two and a half seconds. Deterministic, so a run can be repeated.
class VoiceSignalInput final : public AudioInput {
public:
    explicit VoiceSignalInput(int sampleRate) : rate_(sampleRate) {}

    void read(std::span<std::int16_t> out) override {
        constexpr double kTwoPi = 2 * std::numbers::pi;
        for (std::int16_t& sample : out) {
            const double t = static_cast<double>(n_++) / rate_;
            // The pitch swings between 105 and 155 Hz, 0.7 times a second.
            const double pitch = 130 + 25 * std::sin(kTwoPi * 0.7 * t);
            // The phase is accumulated rather than computed from `t`, so a change of pitch bends
            // the wave without a jump. Wrapping at a full turn is harmless because the harmonics
            // below use whole multiples of it.
            phase_ = std::fmod(phase_ + kTwoPi * pitch / rate_, kTwoPi);
            double voiced = 0;
            // Harmonics at or above half the sample rate are left out, as they would fold back as
            // false tones. At 8000 Hz all 12 fit, the highest being 12 * 155 = 1860 Hz.
            for (int k = 1; k <= 12 && k * pitch < rate_ / 2.0; ++k) {
                voiced += resonance(k * pitch) / k * std::sin(k * phase_);
            }
            // Only the positive half of a 2 Hz sine counts, so a quarter second of sound
            // alternates with a quarter second of silence; squaring softens the edges.
            const double syllable = std::pow(std::max(0.0, std::sin(kTwoPi * 2 * t)), 2);
            // Silences the last half second of every 2.5: at t = 4.6 the remainder is 2.1, which
            // is a pause.
            const bool pause = std::fmod(t, 2.5) > 2.0;
            const double value = pause ? 0 : 0.35 * syllable * voiced;
            // Clamping comes before scaling, so the cast cannot overflow 16 bits.
            sample = static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * 32767);
        }
    }

private:
    static double resonance(double frequency) {
        // A bell that is 1 at its centre and falls to one half at `width` away from it. At 700 Hz
        // the sum is about 0.15 + 1 + 0.08 = 1.23, and far from both peaks it sinks towards 0.15.
        const auto peak = [&](double centre, double width) {
            const double x = (frequency - centre) / width;
            return 1 / (1 + x * x);
        };
        return 0.15 + peak(700, 150) + 0.6 * peak(1200, 200);
    }

    int rate_;
    std::uint64_t n_ = 0;
    double phase_ = 0;
};

// One channel at `rate`: channels averaged, rate changed by linear interpolation.
std::vector<std::int16_t> monoAtRate(const PcmBuffer& pcm, int rate) {
    const std::size_t frames = pcm.frames();
    std::vector<double> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < pcm.channels; ++c) sum += pcm.samples[f * pcm.channels + c];
        mono[f] = sum / pcm.channels;
    }
    // Without this, `frames - 1` below would wrap for an empty clip and the step would divide by a
    // zero rate.
    if (frames == 0 || rate <= 0) return {};
    // Input frames per output sample. From 12000 to 8000 Hz it is 1.5, so 1200 frames give 800
    // samples, and output 1 lies at 1.5, halfway between frames 1 and 2.
    const double step = static_cast<double>(pcm.sampleRate) / rate;
    const auto count = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / step));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const auto left = static_cast<std::size_t>(at);
        // When the rate is raised, the last outputs can lie beyond the final frame, which is then
        // used for both sides.
        const std::size_t right = std::min(left + 1, frames - 1);
        const double weight = at - static_cast<double>(left);
        out[i] = static_cast<std::int16_t>(
            std::lround(mono[left] * (1 - weight) + mono[right] * weight));
    }
    return out;
}

// A WAV (or CAF) file read once from its start, then silence.
class FileInput final : public AudioInput {
public:
    FileInput(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}

    void read(std::span<std::int16_t> out) override {
        // `next_` never exceeds the size, so the subtraction cannot wrap. With 100 samples left
        // and 160 wanted, 100 are copied and 60 zeroed; later reads are all zeros.
        const std::size_t n = std::min(out.size(), samples_.size() - next_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), n, out.begin());
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0);
        next_ += n;
    }

private:
    std::vector<std::int16_t> samples_;
    std::size_t next_ = 0;
};

std::unique_ptr<AudioInput> openFileInput(const std::string& path, int rate) {
    // Stays as the reason when the file cannot be read; a failed decode can put its own text here.
    // Either way the caller gets silence instead of null.
    std::string error = "cannot read the file";
    if (const auto bytes = readFile(path)) {
        if (auto pcm = AudioFile::decode(*bytes, &error)) {
            return std::make_unique<FileInput>(monoAtRate(*pcm, rate));
        }
    }
    Log::write("audio: input file " + path + ": " + error + "; recording silence");
    return std::make_unique<SilenceInput>();
}

}  // namespace

// Injected samples first, then the source.
class InjectedThenSource final : public AudioInput {
public:
    InjectedThenSource(AudioDevice& device, std::unique_ptr<AudioInput> source)
        : device_(device), source_(std::move(source)) {}

    void read(std::span<std::int16_t> out) override {
        const std::size_t injected = device_.takeInjected(out.data(), out.size());
        // The source is asked only for what the queue did not fill, so it does not advance while
        // injected samples are heard.
        source_->read(out.subspan(injected));
    }

private:
    AudioDevice& device_;
    std::unique_ptr<AudioInput> source_;
};

// The speakers and the WAV file, whichever are chosen, and the in-memory log.
class DeviceOutput final : public AudioOutput {
public:
    // The file name and log flag are copies taken at opening, so a later change of settings does
    // not reach an output already open. `speakers` may be null.
    DeviceOutput(AudioDevice& device, std::unique_ptr<AudioOutput> speakers, std::string file,
                 bool log)
        : device_(device), speakers_(std::move(speakers)), file_(std::move(file)), log_(log) {}

    void start(const PcmBuffer& clip) override {
        if (speakers_) speakers_->start(clip);
    }

    void finish(const PcmBuffer& clip, std::size_t playedFrames) override {
        if (speakers_) speakers_->finish(clip, playedFrames);
        // Takes the device's mutex, so finish must not be called with it held.
        if (log_) device_.logPlayed(clip, playedFrames);
        if (file_.empty()) return;
        const PcmBuffer played = clip.firstFrames(playedFrames);
        std::ostringstream line;
        line << "audio: played " << played.duration() << " s into " << file_;
        Log::write(writeFileAtomically(file_, AudioFile::encodeWav(played))
                       ? line.str()
                       : "audio: cannot write " + file_);
    }

private:
    AudioDevice& device_;
    std::unique_ptr<AudioOutput> speakers_;
    std::string file_;
    bool log_;
};

AudioDevice& AudioDevice::shared() {
    // The outer static's initialiser runs once, so the reset step is registered once, together
    // with the creation of the device.
    static AudioDevice* device = [] {
        static AudioDevice shared;
        TestReset::add([] { AudioDevice::shared().resetForTesting(); });
        return &shared;
    }();
    return *device;
}

void AudioDevice::useConfiguredDevices() {
    const Config& config = Config::shared();
    const std::string input = config.get("audio_input", "auto");
    const std::string output = config.get("audio_output", "auto");
    Input chosenInput = Input::Signal;
    std::string file;
    if (input == "silence") {
        chosenInput = Input::Silence;
    } else if (input == "microphone") {
        chosenInput = Input::Microphone;
    } else if (input == "auto") {
        chosenInput = Input::Auto;
    } else if (input != "signal") {
        // Any other value is taken as a path; "signal" keeps the initial choice above.
        chosenInput = Input::File;
        file = input;
    }
    std::lock_guard lock(mutex_);
    input_ = chosenInput;
    inputFile_ = file;
    speakers_ = false;
    // Any output setting but "none" means the speakers if they are found. `speakers_` stays false
    // until settleOutputLocked has asked.
    speakersAuto_ = output != "none";
    outputFile_ = config.get("audio_output_file");
    logPlayed_ = false;
    announceInput_ = true;
    announceOutput_ = true;
}

void AudioDevice::settleInputLocked() const {
    // Replaces Auto by its outcome, so later calls do not ask again. It is const, with `input_`
    // mutable, because inputDescription needs it too.
    if (input_ == Input::Auto)
        input_ = SdlAudio::hasCaptureDevice() ? Input::Microphone : Input::Signal;
}

void AudioDevice::settleOutputLocked() const {
    if (std::exchange(speakersAuto_, false)) speakers_ = SdlAudio::hasPlaybackDevice();
}

std::unique_ptr<AudioInput> AudioDevice::openInput(int sampleRate) {
    Input input;
    std::string file;
    std::function<void()> opening;
    {
        std::lock_guard lock(mutex_);
        // Must come before the description and the copy below: an unsettled Auto would be logged
        // as empty text and open silence.
        settleInputLocked();
        if (std::exchange(announceInput_, false)) {
            Log::write("audio: opening the input: " + describeLocked());
        }
        input = input_;
        file = inputFile_;
        opening = std::exchange(openingForTesting_, nullptr);
    }
    // Runs after the lock is released, so the step may call back into the device. The exchange
    // above makes it run once.
    if (opening) opening();
    std::unique_ptr<AudioInput> source;
    switch (input) {
        case Input::Auto:  // settled above
            break;
        case Input::Silence:
            break;
        case Input::Signal:
            source = std::make_unique<VoiceSignalInput>(sampleRate);
            break;
        case Input::Microphone:
            source = SdlAudio::openCapture(sampleRate);
            break;
        case Input::File:
            source = openFileInput(file, sampleRate);
            break;
    }
    // Covers chosen silence as well as a capture that came back null.
    if (!source) source = std::make_unique<SilenceInput>();
    return std::make_unique<InjectedThenSource>(*this, std::move(source));
}

std::unique_ptr<AudioOutput> AudioDevice::openOutput() {
    std::lock_guard lock(mutex_);
    settleOutputLocked();
    if (std::exchange(announceOutput_, false)) {
        Log::write(std::string("audio: opening the output: ") +
                   (speakers_ ? "the speakers" : "no speakers"));
    }
    return std::make_unique<DeviceOutput>(*this, speakers_ ? SdlAudio::openPlayback() : nullptr,
                                          outputFile_, logPlayed_);
}

std::string AudioDevice::inputDescription() const {
    std::lock_guard lock(mutex_);
    settleInputLocked();
    return describeLocked();
}

std::string AudioDevice::describeLocked() const {
    switch (input_) {
        case Input::Auto:  // settled above
            break;
        case Input::Silence:
            return "silence";
        case Input::Signal:
            return "generated voice";
        case Input::Microphone:
            return "microphone";
        case Input::File:
            return "file " + inputFile_;
    }
    return {};
}

void AudioDevice::injectInput(const std::vector<std::int16_t>& samples) {
    std::lock_guard lock(mutex_);
    injected_.insert(injected_.end(), samples.begin(), samples.end());
}

std::size_t AudioDevice::takeInjected(std::int16_t* out, std::size_t count) {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(count, injected_.size());
    std::copy_n(injected_.begin(), n, out);
    // Samples leave the queue as they are read, so each is heard once even if several inputs are
    // open.
    injected_.erase(injected_.begin(), injected_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void AudioDevice::logPlayed(const PcmBuffer& clip, std::size_t playedFrames) {
    // The cut is copied before locking, so the lock is held only for the append.
    PcmBuffer played = clip.firstFrames(playedFrames);
    std::lock_guard lock(mutex_);
    played_.push_back(std::move(played));
}

void AudioDevice::setInputOpeningForTesting(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    openingForTesting_ = std::move(step);
}

std::vector<PcmBuffer> AudioDevice::playedClips() const {
    std::lock_guard lock(mutex_);
    return played_;
}

void AudioDevice::resetForTesting() {
    std::lock_guard lock(mutex_);
    // These values match the member initialisers in the header, so a test starts from the state of
    // a new device.
    input_ = Input::Silence;
    inputFile_.clear();
    speakers_ = false;
    speakersAuto_ = false;
    outputFile_.clear();
    logPlayed_ = true;
    announceInput_ = false;
    announceOutput_ = false;
    injected_.clear();
    openingForTesting_ = nullptr;
    played_.clear();
}

}  // namespace sys
