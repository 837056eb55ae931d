#include "platform/uikit/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Screen.h"

namespace sys {

namespace {

Size screenSize() {
    return Screen::main().bounds().size;
}

}  // namespace

Keyboard& Keyboard::sharedInstance() {
    static Keyboard keyboard;
    return keyboard;
}

Keyboard::Keyboard() {
    TestReset::add([] { sharedInstance().resetForTesting(); });
}

Rect Keyboard::frameFor(bool visible) const {
    const Size screen = screenSize();
    return {0, visible ? screen.height - kHeight : screen.height, screen.width, kHeight};
}

Rect Keyboard::frame() const {
    return frameFor(visible_);
}

void Keyboard::show() {
    if (visible_) return;
    visible_ = true;
    post(true);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    post(false);
}

void Keyboard::post(bool visible) {
    const Value info = Value::dictionary({
        {kKeyboardFrameBeginUserInfoKey, rectValue(frameFor(!visible))},
        {kKeyboardFrameEndUserInfoKey, rectValue(frameFor(visible))},
        {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
    });
    auto& center = NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(visible ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr,
                info);
}

Value Keyboard::rectValue(Rect r) {
    return Value::dictionary(
        {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

Rect Keyboard::rectFromValue(const Value& v) {
    return {v["x"].asDouble(), v["y"].asDouble(), v["width"].asDouble(), v["height"].asDouble()};
}

}  // namespace sys
