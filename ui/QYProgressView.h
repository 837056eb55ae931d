#pragma once

#include "platform/uikit/ProgressView.h"

// A progress bar that asks for a height of 15 points at its own width.
class QYProgressView : public sys::ProgressView {
public:
    using sys::ProgressView::ProgressView;

    sys::Size sizeThatFits(sys::Size size) const override;
};
