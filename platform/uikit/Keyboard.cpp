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

Rect Keyboard::frameFor(bool visible, double height) const {
    const Size screen = screenSize();
    return {0, visible ? screen.height - height : screen.height, screen.width, height};
}

Rect Keyboard::frame() const {
    return frameFor(visible_, height_);
}

void Keyboard::show() {
    if (visible_) return;
    visible_ = true;
    post(frameFor(false, height_), frame(), true);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    post(frameFor(true, height_), frame(), false);
}

void Keyboard::setHeight(double height) {
    if (height == height_) return;
    const Rect begin = frame();
    height_ = height;
    if (visible_) post(begin, frame(), true);
}

void Keyboard::resetForTesting() {
    visible_ = false;
    height_ = kHeight;
}

void Keyboard::post(Rect begin, Rect end, bool visible) {
    const Value info = Value::dictionary({
        {kKeyboardFrameBeginUserInfoKey, rectValue(begin)},
        {kKeyboardFrameEndUserInfoKey, rectValue(end)},
        {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
        {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve},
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
