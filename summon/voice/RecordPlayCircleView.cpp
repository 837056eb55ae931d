/*
 * Sets up a round clip button by handing a white loudspeaker and an activity indicator to the
 * player base, then centring both; a finished touch goes straight to playRecord().
 */
#include "summon/voice/RecordPlayCircleView.h"

#include "summon/voice/QYWhiteVoiceAnimationView.h"

namespace {

// Uses the frame's size alone, so the result is in the view's own coordinates: 15 in a width of 44
// starts at 14.5.
sys::Rect centred(sys::Rect frame, double side) {
    return {(frame.width() - side) / 2, (frame.height() - side) / 2, side, side};
}

}  // namespace

RecordPlayCircleView::RecordPlayCircleView(sys::Rect frame)
    : sys::View(frame),
      ClipPlayerWidget(
          std::make_shared<QYWhiteVoiceAnimationView>(centred(frame, 15)),
          std::make_shared<sys::ActivityIndicatorView>(sys::ActivityIndicatorViewStyle::Gray)) {
    setBackgroundColor(sys::Color::clear());
    // Half the width gives a circle only when the frame is square.
    layer().cornerRadius = frame.width() / 2;
    setClipsToBounds(true);
    addSubview(voiceView());
    activityView()->setFrame(centred(frame, 20));
    addSubview(activityView());
}

void RecordPlayCircleView::touchesEnded(const std::vector<sys::Touch>&) {
    playRecord();
}

std::weak_ptr<ClipPlayerWidget> RecordPlayCircleView::weakWidget() {
    return std::static_pointer_cast<RecordPlayCircleView>(shared_from_this());
}
