/*
 * Turns touches on a child button into ring animations and the codes 0, 1 and 2 for the block.
 * Each touch event passes through a microphone check first, and its handler runs only on a grant.
 * The rings start or stop before the block is called, and they run even when no block is set.
 */
#include "summon/voice/QYRecordButton.h"

#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/WaterWave.h"

QYRecordButton::QYRecordButton(sys::Rect frame, RecordBlock block)
    : sys::View(frame), block_(std::move(block)) {
    initalizeView();
}

void QYRecordButton::initalizeView() {
    recordButton_ = sys::Button::withType(sys::ButtonType::Custom);
    recordButton_->setFrame({0, 0, kSide, kSide});
    recordButton_->setBackgroundImage(sys::Image::named("msg_audio2"));
    // Handlers find the owner through the sender's superview at event time, so they hold no
    // pointer to it; recordButton_ must therefore stay a direct subview.
    const auto forward = [](void (QYRecordButton::*handler)()) {
        return [handler](sys::Control& sender) {
            if (const auto self = std::dynamic_pointer_cast<QYRecordButton>(sender.superview()))
                ((*self).*handler)();
        };
    };
    recordButton_->addAction(sys::ControlEvent::TouchDown,
                             forward(&QYRecordButton::recodeButtonTouchDown));
    recordButton_->addAction(sys::ControlEvent::TouchUpInside,
                             forward(&QYRecordButton::recodeButtonTouchUp));
    recordButton_->addAction(sys::ControlEvent::TouchUpOutside | sys::ControlEvent::TouchCancel,
                             forward(&QYRecordButton::recodeButtonTouchCancle));
    addSubview(recordButton_);

    buttonLayer_ = std::make_shared<sys::View>(bounds());
    // This layer lies above the button, so it must ignore touches or it would take the presses
    // meant for the button.
    buttonLayer_->setUserInteractionEnabled(false);
    addSubview(buttonLayer_);
}

void QYRecordButton::whenAllowed(void (QYRecordButton::*granted)()) {
    // The answer can come on a later turn, when this view may already be gone; the weak pointer
    // then drops it.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    QYRecordAudio::sharedInstance().checkRecordPermission([weakSelf, granted](bool allowed) {
        const auto self = std::static_pointer_cast<QYRecordButton>(weakSelf.lock());
        if (allowed && self) ((*self).*granted)();
    });
}

void QYRecordButton::recodeButtonTouchDown() {
    whenAllowed(&QYRecordButton::pressed);
}

void QYRecordButton::recodeButtonTouchUp() {
    whenAllowed(&QYRecordButton::released);
}

void QYRecordButton::recodeButtonTouchCancle() {
    whenAllowed(&QYRecordButton::cancelled);
}

void QYRecordButton::pressed() {
    waterWaveStart();
    if (block_) block_(0);
}

void QYRecordButton::released() {
    waterWaveEnd();
    if (block_) block_(1);
}

void QYRecordButton::cancelled() {
    waterWaveEnd();
    if (block_) block_(2);
}

void QYRecordButton::waterWaveStart() {
    ::waterWaveStart(*buttonLayer_, buttonLayer_->bounds(), 2);
}

void QYRecordButton::waterWaveEnd() {
    ::waterWaveEnd(*buttonLayer_);
}
