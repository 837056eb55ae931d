/*
 * Lays out a speech bubble from a button, a loudspeaker, a length label and an activity indicator,
 * with the button lowest so that its background lies behind the rest. A tap on the button starts
 * the clip through the player base. Setting the time refreshes the label, the button's width and
 * its background together, so the bubble has no picture until a time is set.
 */
#include "summon/voice/RecordPlayView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/TextNumbers.h"
#include "ui/NSString_Extra.h"

namespace {

constexpr double kButtonHeight = 31;
constexpr double kNarrowest = 66;
constexpr double kWidest = 130;

sys::ImagePtr bubbleImage() {
    const sys::ImagePtr image = sys::Image::named("msg_audiobox1");
    // The inset margins keep their size when the button widens, and the area between them
    // stretches. A missing image gives a button without a background.
    return image ? image->resizable({10, 40, 10, 10}) : nullptr;
}

}  // namespace

RecordPlayView::RecordPlayView(sys::Rect frame)
    : sys::View(frame),
      ClipPlayerWidget(
          std::make_shared<QYBlackVoiceAnimationView>(
              sys::Rect{12, (frame.height() - 15) / 2, 15, 15}),
          std::make_shared<sys::ActivityIndicatorView>(sys::ActivityIndicatorViewStyle::Gray)) {
    const double w = frame.width();
    const double h = frame.height();

    recordButton_ = sys::Button::withType(sys::ButtonType::Custom);
    // At most 31 points high and centred vertically: in a height of 40 it starts at 4.5.
    recordButton_->setFrame({0, 0, w, std::min(h, kButtonHeight)});
    recordButton_->setCenter({recordButton_->center().x, h / 2});
    recordButton_->setBackgroundColor(sys::Color::clear());
    // The bubble is found through the sender, so the button's action holds no reference back to
    // its owner. The button must stay a direct subview, or taps do nothing.
    recordButton_->addAction(sys::ControlEvent::TouchUpInside, [](sys::Control& sender) {
        if (const auto bubble = std::dynamic_pointer_cast<RecordPlayView>(sender.superview()))
            bubble->playRecord();
    });
    addSubview(recordButton_);

    addSubview(voiceView());

    timeLabel_ = std::make_shared<sys::Label>(sys::Rect{29, (h - 15) / 2, 20, 15});
    timeLabel_->setFont(sys::Font::system(12));
    addSubview(timeLabel_);

    activityView()->setFrame({44, (h - 20) / 2, 20, 20});
    addSubview(activityView());
}

void RecordPlayView::setTime(std::string time) {
    time_ = std::move(time);
    refreshViewWithTime(time_);
}

void RecordPlayView::refreshViewWithTime(const std::string& time) {
    // The label shows the text as given while the width uses the rounded number: "2.5" is shown
    // unchanged but sized as 3 seconds.
    timeLabel_->setText(appendObject(time, sys::Value(std::string("\""))).value_or(""));
    const double seconds = std::round(sys::TextNumbers::doubleValue(time));
    sys::Rect frame = recordButton_->frame();
    // The flag is read here and not in its setter, so a change to it shows at the next setTime().
    frame.size.width = isAdjustWidth_ ? recordImageWidthWithRecordDuration(seconds) : kNarrowest;
    recordButton_->setFrame(frame);
    const sys::ImagePtr bubble = bubbleImage();
    recordButton_->setBackgroundImage(bubble, sys::ControlState::Normal);
    recordButton_->setBackgroundImage(bubble, sys::ControlState::Highlighted);
}

double RecordPlayView::recordImageWidthWithRecordDuration(double seconds) {
    if (seconds <= 2) return kNarrowest;
    if (seconds >= 30) return kWidest;
    // Spreads 64 points over the 28 seconds between the limits: 16 s gives 66 + 14 * 64 / 28 = 98.
    return kNarrowest + (seconds - 2) * (kWidest - kNarrowest) / 28;
}

std::weak_ptr<ClipPlayerWidget> RecordPlayView::weakWidget() {
    // The shared pointer comes from the view side and is cast down first, as the player base is a
    // separate branch of the inheritance.
    return std::static_pointer_cast<RecordPlayView>(shared_from_this());
}
