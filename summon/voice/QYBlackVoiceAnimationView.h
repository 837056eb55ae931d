#pragma once

#include "summon/voice/QYVoiceAnimationView.h"

// The dark loudspeaker of clip bubbles. Its frames are set by its first layout pass.
class QYBlackVoiceAnimationView : public QYVoiceAnimationView {
public:
    explicit QYBlackVoiceAnimationView(sys::Rect frame = {});
    void layoutSubviews() override;
};
