#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
class Timer;
}  // namespace sys

// The overlay shown while the hold-to-talk button is pressed: the input level as one of twenty
// pictures and a hint that says what letting go will do.
class DXRecordView : public sys::View {
public:
    static constexpr const char* kSlideUpHint = " 手指上滑，取消发送 ";
    static constexpr const char* kReleaseHint = " 松开手指，取消发送 ";
    static constexpr double kTickSeconds = 0.05;

    explicit DXRecordView(sys::Rect frame);
    ~DXRecordView() override;

    // The level of the running recording, 0 < L <= 1 (0 while nothing records). The audio
    // device service's peak meter unless a test sets its own.
    using LevelSource = std::function<double()>;
    void setLevelSource(LevelSource source) { levelSource_ = std::move(source); }

    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordButtonDragInside();
    void recordButtonDragOutside();

    // The level picture for a level: "VoiceSearchFeedback001" at 0 up to "...020" above 0.9.
    static std::string imageNameForLevel(double level);

    const std::shared_ptr<sys::ImageView>& levelImageView() const { return imageView_; }
    const std::shared_ptr<sys::Label>& hintLabel() const { return textLabel_; }
    bool isRecording() const { return timer_ != nullptr; }

protected:
    void afterInit() override;

private:
    void setVoiceImage();
    void stopTimer();

    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::Label> textLabel_;
    std::shared_ptr<sys::Timer> timer_;
    LevelSource levelSource_;
};
