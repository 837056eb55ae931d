#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/ActivityIndicatorView.h"
#include "summon/voice/QYVoiceAnimationView.h"

// What the two clip widgets share: the clip's URL, the tap that downloads (or takes from the
// cache) and plays it through the shared player, the indicator while it loads and the
// loudspeaker while it plays. Any other clip, or a recording, that starts stops it.
class ClipPlayerWidget {
public:
    virtual ~ClipPlayerWidget() = default;

    // The clip's URL; setting it only stores it.
    const std::string& filepath() const { return filepath_; }
    void setFilepath(std::string filepath) { filepath_ = std::move(filepath); }
    bool isPlaying() const { return isPlaying_; }
    // Told when the clip starts playing (true) and when it stops (false).
    void setPlayingObserver(std::function<void(bool playing)> observer) {
        playingObserver_ = std::move(observer);
    }

    // A tap: nothing without a URL.
    void playRecord();
    void startActivityView();
    void stopActivityView();
    void startVoiceAnimating();
    void stopVoiceAnimating();

    const std::shared_ptr<QYVoiceAnimationView>& voiceView() const { return voiceView_; }
    const std::shared_ptr<sys::ActivityIndicatorView>& activityView() const {
        return activityView_;
    }

protected:
    ClipPlayerWidget(std::shared_ptr<QYVoiceAnimationView> voiceView,
                     std::shared_ptr<sys::ActivityIndicatorView> activityView);
    // The widget itself, for the download's and the player's blocks to hold weakly.
    virtual std::weak_ptr<ClipPlayerWidget> weakWidget() = 0;

private:
    void setPlaying(bool playing);

    std::string filepath_;
    bool isPlaying_ = false;
    std::function<void(bool playing)> playingObserver_;
    std::shared_ptr<QYVoiceAnimationView> voiceView_;
    std::shared_ptr<sys::ActivityIndicatorView> activityView_;
};
