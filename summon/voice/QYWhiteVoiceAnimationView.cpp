#include "summon/voice/QYWhiteVoiceAnimationView.h"

namespace {
constexpr const char* kStill = "volume_white_0003";
}

QYWhiteVoiceAnimationView::QYWhiteVoiceAnimationView(sys::Rect frame)
    : QYVoiceAnimationView(frame, {}, kStill) {}

void QYWhiteVoiceAnimationView::layoutSubviews() {
    QYVoiceAnimationView::layoutSubviews();
    setAnimationImageNames(
        {"volume_white_0000", "volume_white_0001", "volume_white_0002", "volume_white_0003"});
    setStaticImageName(kStill);
}
