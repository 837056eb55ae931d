/*
 * Decodes a clip up front and plays it by the run loop's clock: play() opens an output and posts a
 * step for the clip's end. Either that step or stop() closes the output, whichever comes first,
 * and only the step tells the delegate.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/UnboundStep.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"

namespace sys {

std::shared_ptr<AudioPlayer> AudioPlayer::create(const Data& data, Error* error) {
    std::string reason;
    auto clip = AudioFile::decode(data, &reason);
    if (!clip) {
        if (error) *error = Error{reason, -1};
        return nullptr;
    }
    return std::make_shared<AudioPlayer>(std::move(*clip));
}

AudioPlayer::AudioPlayer(PcmBuffer clip) : clip_(std::move(clip)) {}

AudioPlayer::~AudioPlayer() {
    stop();
}

bool AudioPlayer::play() {
    if (playing_) return true;
    if (clip_.frames() == 0) return false;
    output_ = AudioDevice::shared().openOutput();
    output_->start(clip_);
    playing_ = true;
    startTime_ = RunLoop::main().now();
    // The weak pointer keeps a pending end from holding a released player alive.
    end_ = RunLoop::main().postAfter(duration(), unbound([weak = weak_from_this()] {
                                         if (const auto self = weak.lock()) self->finished();
                                     }));
    return true;
}

void AudioPlayer::stop() {
    if (!playing_) return;
    RunLoop::main().cancel(end_);
    // Counted before `playing_` is cleared, because currentTime() gives 0 afterwards.
    const std::size_t frames = framesPlayed();
    playing_ = false;
    if (auto output = std::move(output_)) output->finish(clip_, frames);
}

// The state is cleared before the delegate is called, so the delegate may call play() again from
// inside the callback.
void AudioPlayer::finished() {
    playing_ = false;
    if (auto output = std::move(output_)) output->finish(clip_, clip_.frames());
    if (const auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

double AudioPlayer::currentTime() const {
    return playing_ ? std::min(duration(), RunLoop::main().now() - startTime_) : 0.0;
}

std::size_t AudioPlayer::framesPlayed() const {
    // At 8000 Hz, 0.5 s gives 4000 frames.
    return std::min(clip_.frames(),
                    static_cast<std::size_t>(std::llround(currentTime() * clip_.sampleRate)));
}

}  // namespace sys
