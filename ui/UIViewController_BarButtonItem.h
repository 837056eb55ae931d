#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/ViewController.h"

namespace sys {
class Button;
}

// Buttons of a screen's navigation bar. `type` places them: 1 left, 2 right, anything else the
// navigation item's back item. Actions run on touch-up inside; they capture their target
// (weakly, as a rule) themselves.

// A text button (system font 15, black); with a fixed space of -8 before it on either side.
sys::BarButtonItem::Ptr setBarButtonWithText(sys::ViewController& controller,
                                             const std::string& title, sys::Control::Action action,
                                             std::int64_t type);
// An image button showing each named image for its state (none: that state has no image). The
// thin flag changes nothing.
sys::BarButtonItem::Ptr setBarButtonWithNormalImg(sys::ViewController& controller,
                                                  const std::optional<std::string>& normalImg,
                                                  const std::optional<std::string>& highlightedImg,
                                                  const std::optional<std::string>& disabledImg,
                                                  sys::Control::Action action, std::int64_t type,
                                                  bool thin = false);
sys::BarButtonItem::Ptr setBarButtonWithNormalImg(sys::ViewController& controller,
                                                  const std::optional<std::string>& normalImg,
                                                  const std::optional<std::string>& highlightedImg,
                                                  sys::Control::Action action, std::int64_t type);
// The left image button "back_black".
sys::BarButtonItem::Ptr setBarBackButton(sys::ViewController& controller,
                                         sys::Control::Action action);
// A text button with a hidden 8-point red dot at its top right; answers the dot.
sys::ViewPtr setBarRedDotButtonWithText(sys::ViewController& controller, const std::string& title,
                                        sys::Control::Action action, std::int64_t type);
// The right-hand pair: the caller's button, then an image button (each at least 35 points
// wide), side by side in one bar item; answers the image button.
std::shared_ptr<sys::Button> setRightBarButtonWithNormalImg(
    sys::ViewController& controller, const std::optional<std::string>& normalImg,
    const std::optional<std::string>& highlightedImg, sys::Control::Action action,
    const std::shared_ptr<sys::Button>& secondBtn);
