#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/View.h"

// The look shared by the sign-in and onboarding screens built in code.

// The ground of the sign-in screens: the picture "bg_login" under a white veil of `veilAlpha`,
// both filling `root` and laid under everything it already holds.
void addLoginBackground(sys::View& root, double veilAlpha);
// The back button of those screens at the top left (0, 20, 44 x 44) with the picture
// "back_black"; `action` runs on touch-up inside while `owner` lives.
void addBackButton(sys::View& root, std::weak_ptr<const void> owner, std::function<void()> action);

// What a keyboard frame change means for a screen `viewHeight` tall: how much of its bottom the
// keyboard covers once it settles (0 when it leaves) and how long its animation runs.
struct KeyboardCover {
    double height = 0;
    double duration = 0;
};
KeyboardCover keyboardCover(const sys::Notification& notification, double viewHeight);
