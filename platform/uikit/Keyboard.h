#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace sys {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification =
    "UIKeyboardWillChangeFrameNotification";
// userInfo keys: frames as dictionaries {"x", "y", "width", "height"} (read them with
// Keyboard::rectFromValue), the duration in seconds.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";

// The on-screen keyboard: up while a text input is first responder. Showing and hiding post
// the will-change-frame notification and then will-show or will-hide.
class Keyboard {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard& sharedInstance();

    bool isVisible() const { return visible_; }
    // The keyboard's frame in screen coordinates while up; just below the screen while down.
    Rect frame() const;
    void show();
    void hide();

    static Value rectValue(Rect r);
    static Rect rectFromValue(const Value& v);

    void resetForTesting() { visible_ = false; }

private:
    Keyboard();
    Rect frameFor(bool visible) const;
    void post(bool visible);

    bool visible_ = false;
};

}  // namespace sys
