#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TextInputTraits.h"

namespace sys {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification =
    "UIKeyboardWillChangeFrameNotification";
// userInfo keys: frames as dictionaries {"x", "y", "width", "height"} in screen coordinates
// (read them with Keyboard::rectFromValue), the duration in seconds, the animation curve as an
// integer (AnimationOptions take it shifted left by 16 bits).
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";

// The on-screen keyboard: up while a text input is first responder. Each change of its frame
// posts the will-change-frame notification and then will-show (coming up, or changing size
// while up) or will-hide (going down). A keyboard that goes down starts from its frame on
// screen and ends just below the screen; one that comes up the other way round, so its begin
// frame's top edge is the screen's height.
//
// While up it takes the touches on its frame, as the phone's keyboard does (the views beneath
// never see them): a finger lifted on the key it went down on presses that key. Its keys are
// those of the first responder's keyboard type: the number pad or the decimal pad for a field
// that asks for one, the letters otherwise.
class Keyboard {
public:
    struct Key {
        enum class Kind { Character, Delete, Return };
        Rect frame;  // screen coordinates
        Kind kind = Kind::Character;
        std::string text;  // what a character key types
        friend bool operator==(const Key&, const Key&) = default;
    };

    // The height of the default input mode.
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    // The keyboard's own curve: not one of the four named ones (those animate it ease-in-out).
    static constexpr std::int64_t kAnimationCurve = 7;

    static Keyboard& sharedInstance();

    bool isVisible() const { return visible_; }
    // The keyboard's frame in screen coordinates while up; just below the screen while down.
    Rect frame() const;
    void show();
    void hide();

    // The height of the input mode in use. The user switching to another input mode (one
    // with a row of candidates, say) changes it; while the keyboard is up that moves its top
    // edge at once and is posted as a change of frame.
    double height() const { return height_; }
    void setHeight(double height);

    // The keyboard type the keys are laid out for: the first responder's, set as it comes up.
    KeyboardType keyboardType() const { return type_; }
    void setKeyboardType(KeyboardType type) { type_ = type; }
    // Whether the keys of `type` can type `text`: digits only on the number pad, digits and
    // the decimal point on the decimal pad, anything on the others.
    static bool canType(KeyboardType type, std::string_view text);

    // The stand-in keys while the keyboard is up (none while down). Letters: three rows of
    // letters, the delete key after the last row, the space bar and the return key. The number
    // and decimal pads: 1 to 9 in three rows, then the decimal point (decimal pad only), 0 and
    // delete; no return key, as on the phone.
    std::vector<Key> keys() const;
    std::optional<Key> keyAt(Point screenPoint) const;
    // What the key does to the text input that is first responder.
    static void press(const Key& key);

    static Value rectValue(Rect r);
    static Rect rectFromValue(const Value& v);

    void resetForTesting();

private:
    Keyboard();
    Rect frameFor(bool visible, double height) const;
    void post(Rect begin, Rect end, bool visible);
    std::vector<Key> letterKeys() const;
    std::vector<Key> padKeys() const;

    bool visible_ = false;
    double height_ = kHeight;
    KeyboardType type_ = KeyboardType::Default;
};

}  // namespace sys
