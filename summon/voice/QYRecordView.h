#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRecorder.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

// The translucent overlay of a running recording: a microphone whose bars follow the
// recording's peak loudness twenty times a second, and a hint on how to cancel.
class QYRecordView : public sys::View {
public:
    static constexpr double kMeterInterval = 0.05;
    static constexpr const char* kSlideUpHint = " 手指上滑，取消发送 ";
    static constexpr const char* kReleaseHint = " 松开手指，取消发送 ";

    explicit QYRecordView(sys::Rect frame);
    ~QYRecordView() override;

    // The meter's picture for a peak power in decibels: 1 for a linear peak up to 0.05, n for
    // one in (0.05 (n - 1), 0.05 n], 20 above 0.95.
    static int bandForPeakPower(double decibels);

    std::shared_ptr<sys::AudioRecorder> recorder() const { return recorder_.lock(); }
    void setRecorder(std::weak_ptr<sys::AudioRecorder> recorder) {
        recorder_ = std::move(recorder);
    }
    const std::shared_ptr<sys::ImageView>& volumeImageView() const { return volumeImageView_; }
    const std::shared_ptr<sys::Label>& hintLabel() const { return hintLabel_; }
    bool isMetering() const { return timer_ != nullptr; }

    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordButtonDragInside();
    void recordButtonDragOutside();
    // One meter update.
    void setVoiceImage();

private:
    void stopTimer();

    std::weak_ptr<sys::AudioRecorder> recorder_;
    std::shared_ptr<sys::ImageView> volumeImageView_;
    std::shared_ptr<sys::Label> hintLabel_;
    std::shared_ptr<sys::Timer> timer_;
};
