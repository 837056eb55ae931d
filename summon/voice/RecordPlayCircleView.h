#pragma once

#include "platform/uikit/View.h"
#include "summon/voice/ClipPlayerWidget.h"

// A round button that plays a voice clip by URL: a white loudspeaker in its middle. It draws
// nothing else; its owner styles the circle.
class RecordPlayCircleView : public sys::View, public ClipPlayerWidget {
public:
    explicit RecordPlayCircleView(sys::Rect frame);

    // A touch that ends on the view plays the clip.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

protected:
    std::weak_ptr<ClipPlayerWidget> weakWidget() override;
};
