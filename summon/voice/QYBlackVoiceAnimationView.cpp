/*
 * Supplies the dark image names to the shared loudspeaker view, which does the animating.
 */
#include "summon/voice/QYBlackVoiceAnimationView.h"

namespace {
constexpr const char* kStill = "chat_receiver_audio_playing_003";
}

QYBlackVoiceAnimationView::QYBlackVoiceAnimationView(sys::Rect frame)
    : QYVoiceAnimationView(frame, {}, kStill) {}

void QYBlackVoiceAnimationView::layoutSubviews() {
    QYVoiceAnimationView::layoutSubviews();
    // Runs on each layout pass, after the base class's own layout, so these names replace earlier
    // ones.
    setAnimationImageNames({"chat_receiver_audio_playing_000", "chat_receiver_audio_playing_001",
                            "chat_receiver_audio_playing_002", "chat_receiver_audio_playing_003"});
    setStaticImageName(kStill);
}
