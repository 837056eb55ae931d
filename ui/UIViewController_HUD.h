#pragma once

#include <string>

#include "platform/uikit/View.h"

class TNBaseViewController;

// Progress-HUD shortcuts of a screen. The screen keeps one HUD (TNBaseViewController::HUD()).

// A spinner HUD with the hint on `view`, kept as the screen's HUD (one kept before stays in its
// view).
void showHudInView(TNBaseViewController& controller, const sys::ViewPtr& view,
                   const std::string& hint);
// Hides the kept HUD (animated); it stays in its view and stays kept.
void hideHud(TNBaseViewController& controller);
// A text-only hint on the application's window that lets touches through, 150 points below the
// centre (200 on a 640 x 1136 pixel screen) plus `yOffset`, gone after 2 seconds.
void showHint(const TNBaseViewController& controller, const std::string& hint, double yOffset = 0);
