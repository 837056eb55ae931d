#pragma once

#include "platform/uikit/Label.h"

// One floating text of a bullet view: blue 20-point text on a clear ground, sized to its text
// and placed just beyond the right edge at a random height.
class WSBulletLabel : public sys::Label {
public:
    WSBulletLabel();

    // Sizes the label (within 1000 x 20 points) and centres it just right of `superFrame`, at a
    // random height kept inside the view and away from `frontCenterY`, the centre of the text
    // sent before.
    void sizeToFitSuperFrame(sys::Rect superFrame, double frontCenterY);
};
