/*
 * Runs a repeating timer from touch-down to touch-up and on each tick turns the input level into
 * one of twenty numbered pictures. Drags change only the hint's text and background, so the meter
 * keeps running while the finger is outside. timer_ doubles as the state that isRecording()
 * reports; the audio recording itself is neither started nor stopped here. The subviews exist only
 * once afterInit() has run, so the press and drag handlers must come after it.
 */
#include "chat/DXRecordView.h"

#include <cmath>
#include <cstdio>

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

std::string feedbackImage(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "VoiceSearchFeedback%03d", n);
    return name;
}

}  // namespace

DXRecordView::DXRecordView(sys::Rect frame) : sys::View(frame) {}

DXRecordView::~DXRecordView() {
    stopTimer();
}

void DXRecordView::afterInit() {
    sys::View::afterInit();
    const sys::Size size = bounds().size;
    // Added first so that it lies behind the picture and the hint. They are its siblings, not its
    // children, so its alpha of 0.6 does not fade them.
    auto background = sys::View::make<sys::View>(bounds());
    background->setBackgroundColor(sys::Color::white(0.5));
    background->layer().cornerRadius = 5;
    background->setClipsToBounds(true);
    background->setAlpha(0.6);
    addSubview(background);

    imageView_ =
        sys::View::make<sys::ImageView>(sys::Rect{10, 0, size.width - 20, size.height - 10});
    imageView_->setImage(sys::Image::named(feedbackImage(1)));
    addSubview(imageView_);

    textLabel_ = sys::View::make<sys::Label>(sys::Rect{5, size.height - 30, size.width - 10, 25});
    textLabel_->setTextAlignment(sys::TextAlignment::Center);
    textLabel_->setBackgroundColor(sys::Color::clear());
    textLabel_->setText(kSlideUpHint);
    textLabel_->setFont(sys::Font::system(13));
    textLabel_->setTextColor(sys::Color::whiteColor());
    textLabel_->layer().cornerRadius = 5;
    textLabel_->setClipsToBounds(true);
    addSubview(textLabel_);
}

void DXRecordView::recordButtonTouchDown() {
    textLabel_->setText(kSlideUpHint);
    textLabel_->setBackgroundColor(sys::Color::clear());
    // A second touch-down without a touch-up between them ends the earlier timer here, before the
    // new one takes its place.
    stopTimer();
    // The overlay owns the timer, so a strong capture in the callback would form a cycle and keep
    // the destructor from running.
    const std::weak_ptr<DXRecordView> weakSelf = sys::sharedFrom(this);
    timer_ = timerInSession(kTickSeconds, true, [weakSelf](sys::Timer&) {
        if (auto self = weakSelf.lock()) self->setVoiceImage();
    });
}

void DXRecordView::recordButtonTouchUpInside() {
    stopTimer();
}

void DXRecordView::recordButtonTouchUpOutside() {
    stopTimer();
}

void DXRecordView::recordButtonDragInside() {
    textLabel_->setText(kSlideUpHint);
    textLabel_->setBackgroundColor(sys::Color::clear());
}

void DXRecordView::recordButtonDragOutside() {
    textLabel_->setText(kReleaseHint);
    textLabel_->setBackgroundColor(sys::Color::rgb255(255, 0, 0));
}

std::string DXRecordView::imageNameForLevel(double level) {
    if (level <= 0) return feedbackImage(1);
    // Levels above 0.90 end here, so the formula below stops at 19: 0.90 / 0.05 = 18, plus 1. In
    // the middle of the range, 0.5 / 0.05 = 10 gives picture 011.
    if (level > 0.90) return feedbackImage(20);
    // 0.05 (n - 2) < L <= 0.05 (n - 1); the small slack keeps 0.05 itself on 002.
    const int n = static_cast<int>(std::ceil(level / 0.05 - 1e-9)) + 1;
    return feedbackImage(n);
}

void DXRecordView::setVoiceImage() {
    imageView_->setImage(sys::Image::named(feedbackImage(1)));
    const double level =
        levelSource_ ? levelSource_() : sys::AudioDeviceService::shared().peakRecorderVoiceMeter();
    imageView_->setImage(sys::Image::named(imageNameForLevel(level)));
}

void DXRecordView::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}
