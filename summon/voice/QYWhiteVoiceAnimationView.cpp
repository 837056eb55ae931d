/*
 * Gives its base the still image at construction but the four frame names only at layout, so an
 * animation started before the first layout changes nothing.
 */
#include "summon/voice/QYWhiteVoiceAnimationView.h"

namespace {
constexpr const char* kWhiteStill = "volume_white_0003";
}

QYWhiteVoiceAnimationView::QYWhiteVoiceAnimationView(sys::Rect frame)
    : QYVoiceAnimationView(frame, {}, kWhiteStill) {}

void QYWhiteVoiceAnimationView::layoutSubviews() {
    QYVoiceAnimationView::layoutSubviews();
    setAnimationImageNames(
        {"volume_white_0000", "volume_white_0001", "volume_white_0002", "volume_white_0003"});
    setStaticImageName(kWhiteStill);
}
