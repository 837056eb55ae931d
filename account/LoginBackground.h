#pragma once

#include "platform/uikit/View.h"

// The ground of the sign-in screens: the picture "bg_login" under a white veil of `veilAlpha`,
// both filling `root` and laid under everything it already holds.
void addLoginBackground(sys::View& root, double veilAlpha);
