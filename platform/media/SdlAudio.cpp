/*
 * Captures from the microphone and plays clips through SDL, reached by the function table in
 * SdlLibrary. audioReady() starts SDL's audio part on first use, and its answer, good or bad,
 * holds for the rest of the process. Capture gets samples on SDL's thread and queues them until
 * read() takes them, while Playback hands over a whole clip at once.
 */
#include "platform/media/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/media/SdlLibrary.h"

namespace sys {
namespace {

// Only reached once audioReady() found the library.
const SdlLibrary& sdl() {
    return *SdlLibrary::get();
}

// Whether the audio part was started (and not yet shut down).
std::atomic<bool> started{false};

// SDL counts subsystem initialisations; the audio part stays up until the process ends
// (SdlAudio::shutdown). SDL must not take over SIGINT and SIGTERM: the program handles them.
bool audioReady() {
    static const bool ready = [] {
        if (!SdlLibrary::get()) {
            Log::write("audio: no sound system (SDL2 is not installed)");
            return false;
        }
        // SDL looks at this hint while it initialises, so it has to be set first.
        sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl().InitSubSystem(SDL_INIT_AUDIO) == 0) {
            started = true;
            return true;
        }
        Log::write(std::string("audio: no sound system (") + sdl().GetError() + ")");
        return false;
    }();
    return ready;
}

class Capture final : public AudioInput {
public:
    explicit Capture(int sampleRate) {
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 256;
        want.callback = &Capture::arrived;
        // SDL keeps this pointer for its callback, so the object must stay at its address while
        // the device is open.
        want.userdata = this;
        device_ = sdl().OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
        // SDL opens devices paused: no samples arrive until this call.
        if (device_ != 0) sdl().PauseAudioDevice(device_, 0);
    }
    ~Capture() override {
        // Closing waits for a running callback, so the queue and mutex are no longer in use when
        // they are destroyed.
        if (device_ != 0) sdl().CloseAudioDevice(device_);
    }
    bool isOpen() const { return device_ != 0; }

    void read(std::span<std::int16_t> out) override {
        std::lock_guard lock(mutex_);
        // Does not wait for sound: with 100 samples queued and 160 asked for, the caller gets
        // those 100 and then 60 zeros.
        const std::size_t n = std::min(out.size(), captured_.size());
        std::copy_n(captured_.begin(), n, out.begin());
        captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(n));
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0);
    }

private:
    // SDL's audio thread.
    static void arrived(void* self, Uint8* stream, int length) {
        auto& capture = *static_cast<Capture*>(self);
        const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard lock(capture.mutex_);
        // SDL gives the length in bytes, and a sample takes two.
        capture.captured_.insert(capture.captured_.end(), samples, samples + length / 2);
    }

    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::deque<std::int16_t> captured_;
};

class Playback final : public AudioOutput {
public:
    ~Playback() override { close(); }

    void start(const PcmBuffer& clip) override {
        // A clip still playing is cut off, and what SDL had queued of it is dropped.
        close();
        SDL_AudioSpec want{};
        want.freq = clip.sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(clip.channels);
        want.samples = 1024;
        device_ = sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) return;
        // SDL copies the samples, so the clip need not outlive this call. Queueing works only on a
        // device opened without a callback, as here.
        sdl().QueueAudio(device_, clip.samples.data(),
                         static_cast<Uint32>(clip.samples.size() * 2));
        sdl().PauseAudioDevice(device_, 0);
    }
    void finish(const PcmBuffer&, std::size_t) override { close(); }

private:
    void close() {
        if (device_ != 0) sdl().CloseAudioDevice(device_);
        // Zero means no device, so the destructor after finish() closes nothing twice.
        device_ = 0;
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

bool SdlAudio::hasCaptureDevice() {
    // SDL answers -1 when it cannot list the devices; that counts as none.
    return audioReady() && sdl().GetNumAudioDevices(1) > 0;
}

bool SdlAudio::hasPlaybackDevice() {
    return audioReady() && sdl().GetNumAudioDevices(0) > 0;
}

std::unique_ptr<AudioInput> SdlAudio::openCapture(int sampleRate) {
    if (!audioReady()) return nullptr;
    auto capture = std::make_unique<Capture>(sampleRate);
    if (!capture->isOpen()) {
        Log::write(std::string("audio: cannot open the microphone (") + sdl().GetError() + ")");
        return nullptr;
    }
    return capture;
}

std::unique_ptr<AudioOutput> SdlAudio::openPlayback() {
    if (!audioReady()) return nullptr;
    // No device is opened yet; that happens in start().
    return std::make_unique<Playback>();
}

// Clearing the flag as it is read makes a second call do nothing, and without started audio SDL is
// not even loaded.
void SdlAudio::shutdown() {
    // Every device still open is closed (its thread joined), then the sound system's own.
    if (started.exchange(false)) sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace sys
