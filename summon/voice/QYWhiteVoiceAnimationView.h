#pragma once

#include "summon/voice/QYVoiceAnimationView.h"

// The white loudspeaker of round clip buttons. Its frames are set by its first layout pass.
class QYWhiteVoiceAnimationView : public QYVoiceAnimationView {
public:
    explicit QYWhiteVoiceAnimationView(sys::Rect frame = {});
    void layoutSubviews() override;
};
