/*
 * Shows a recording's loudness by swapping the picture of an image view from a repeating timer. A
 * touch down resets the hint and starts the timer; each tick reads the peak of a weakly held
 * recorder and maps it to one of twenty pictures. A release inside or outside, or the view's
 * destruction, stops the timer, while the drag handlers touch nothing but the hint. The view never
 * starts or stops the recording itself.
 */
#include "summon/voice/QYRecordView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "account/SessionSteps.h"

namespace {

constexpr int kBands = 20;

sys::ImagePtr volumeImage(int band) {
    char name[32];
    std::snprintf(name, sizeof name, "VoiceSearchFeedback%03d", band);
    return sys::Image::named(name);
}

}  // namespace

QYRecordView::QYRecordView(sys::Rect frame) : sys::View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    // The grey background is a sibling of the picture and the label, not their parent, so its 0.6
    // alpha does not fade them. It is added first and therefore lies beneath them.
    auto background = std::make_shared<sys::View>(sys::Rect{0, 0, w, h});
    background->setBackgroundColor(sys::Color::named("gray"));
    background->layer().cornerRadius = 5;
    background->setClipsToBounds(true);
    background->setAlpha(0.6);
    addSubview(background);

    volumeImageView_ = std::make_shared<sys::ImageView>(sys::Rect{10, 0, w - 20, h - 10});
    volumeImageView_->setImage(volumeImage(1));
    addSubview(volumeImageView_);

    hintLabel_ = std::make_shared<sys::Label>(sys::Rect{5, h - 30, w - 10, 25});
    hintLabel_->setTextAlignment(sys::TextAlignment::Center);
    hintLabel_->setBackgroundColor(sys::Color::clear());
    hintLabel_->setText(kSlideUpHint);
    hintLabel_->setFont(sys::Font::system(13));
    hintLabel_->setTextColor(sys::Color::whiteColor());
    hintLabel_->layer().cornerRadius = 5;
    hintLabel_->layer().borderColor = sys::Color::rgba(1, 0, 0, 0.5);
    hintLabel_->setClipsToBounds(true);
    addSubview(hintLabel_);
}

QYRecordView::~QYRecordView() {
    stopTimer();
}

// Decibels become a linear amplitude by 10^(dB/20), which is then rounded up in steps of 0.05. The
// 1e-9 keeps a peak exactly on an edge, such as 0.05, from slipping into the next band through
// floating-point error. The clamp gives silence band 1 and holds peaks above 0 dB at 20.
int QYRecordView::bandForPeakPower(double decibels) {
    const double linear = std::pow(10.0, 0.05 * decibels);
    const int band = static_cast<int>(std::ceil(linear / 0.05 - 1e-9));
    return std::clamp(band, 1, kBands);
}

void QYRecordView::recordButtonTouchDown() {
    // Clears a red release hint left by an earlier press; the stopTimer() after it keeps a
    // repeated touch down from leaving two timers running.
    recordButtonDragInside();
    stopTimer();
    // The timer holds the view weakly so that it cannot keep the overlay alive. The view must be
    // owned by a shared_ptr, or the first tick finds nothing and cancels the timer.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    timer_ = timerInSession(kMeterInterval, true, [weakSelf](sys::Timer& timer) {
        if (const auto self = std::static_pointer_cast<QYRecordView>(weakSelf.lock())) {
            self->setVoiceImage();
        } else {
            timer.invalidate();
        }
    });
}

void QYRecordView::recordButtonTouchUpInside() {
    stopTimer();
}

void QYRecordView::recordButtonTouchUpOutside() {
    stopTimer();
}

void QYRecordView::recordButtonDragInside() {
    hintLabel_->setText(kSlideUpHint);
    hintLabel_->setBackgroundColor(sys::Color::clear());
}

void QYRecordView::recordButtonDragOutside() {
    hintLabel_->setText(kReleaseHint);
    hintLabel_->setBackgroundColor(sys::Color::named("red"));
}

void QYRecordView::setVoiceImage() {
    // Falls back to the quietest picture first, so a recorder that has gone does not leave the
    // last loud one showing.
    volumeImageView_->setImage(volumeImage(1));
    const auto recorder = recorder_.lock();
    if (!recorder) return;
    recorder->updateMeters();
    volumeImageView_->setImage(volumeImage(bandForPeakPower(recorder->peakPowerForChannel(0))));
}

// Resetting the pointer matters as much as invalidating, because isMetering() tests it. Calling
// this with no timer does nothing.
void QYRecordView::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}
