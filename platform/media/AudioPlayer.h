#pragma once

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/PcmBuffer.h"

namespace sys {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The clip played to its end (not called after stop()).
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {
        (void)player;
        (void)successfully;
    }
};

// Plays a clip held in memory (WAV or CAF bytes of integer PCM) through the device's output
// (AudioDevice). A clip plays for its duration on the main run loop's clock; its end reaches
// the delegate on the run loop.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // None, with the reason in `error`, for bytes that hold no playable clip.
    static std::shared_ptr<AudioPlayer> create(const Data& data, Error* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const PcmBuffer& clip() const { return clip_; }
    double duration() const { return clip_.duration(); }

    bool prepareToPlay() { return true; }
    // False for a clip without a single frame.
    bool play();
    // Stops where it is; the delegate hears nothing. The next play() starts from the beginning.
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds played; 0 when stopped.
    double currentTime() const;
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }

    explicit AudioPlayer(PcmBuffer clip);

private:
    void finished();
    std::size_t framesPlayed() const;

    PcmBuffer clip_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    std::unique_ptr<AudioOutput> output_;
    bool playing_ = false;
    double startTime_ = 0;
    float volume_ = 1;
    RunLoop::TaskId end_ = 0;
};

}  // namespace sys
