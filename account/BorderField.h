#pragma once

#include "platform/uikit/TextField.h"

// The text field of the sign-in screens: its text sits 10 points inside its bounds on every
// side, while shown and while edited.
class BorderField : public sys::TextField {
public:
    using sys::TextField::TextField;

    sys::Rect textRectForBounds(sys::Rect bounds) const override { return bounds.insetBy(10, 10); }
    sys::Rect editingRectForBounds(sys::Rect bounds) const override {
        return bounds.insetBy(10, 10);
    }
};
