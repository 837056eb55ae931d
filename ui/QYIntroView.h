#pragma once

#include "platform/uikit/View.h"

namespace sys {
class GestureRecognizer;
}

// The full-screen tip a screen lays over the window the first time it shows: black at alpha
// 0.5, following its superview's size; a tap removes it.
class QYIntroView : public sys::View {
public:
    explicit QYIntroView(sys::Rect frame);

    void afterInit() override;
    void addTapGesture();
    void tap(sys::GestureRecognizer& recognizer);
};
