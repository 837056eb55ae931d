/*
 * Free functions that hold no state of their own: two add finished subviews to a view the caller
 * owns, and the third turns a keyboard notification into two numbers a screen can lay itself out
 * with.
 */
#include "account/SignInLook.h"

#include "platform/uikit/Button.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"

void addLoginBackground(sys::View& root, double veilAlpha) {
    const unsigned fill = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;
    auto ground = std::make_shared<sys::ImageView>(root.bounds());
    ground->setImage(sys::Image::named("bg_login"));
    ground->setContentMode(sys::ContentMode::ScaleAspectFill);
    ground->setClipsToBounds(true);
    ground->setAutoresizingMask(fill);
    auto veil = std::make_shared<sys::View>(root.bounds());
    veil->setBackgroundColor(sys::Color::whiteColor());
    veil->setAlpha(veilAlpha);
    veil->setAutoresizingMask(fill);
    // Both views go in at index 0, so the later one ends up underneath: the veil first, then the
    // picture, which pushes the veil up to index 1.
    root.insertSubview(veil, 0);
    root.insertSubview(ground, 0);
}

void addBackButton(sys::View& root, std::weak_ptr<const void> owner, std::function<void()> action) {
    auto back = sys::Button::withType(sys::ButtonType::Custom);
    back->setFrame({0, 20, 44, 44});
    back->setImage(sys::Image::named("back_black"));
    back->setImage(sys::Image::named("back_black"), sys::ControlState::Highlighted);
    back->addTarget(std::move(owner), sys::ControlEvent::TouchUpInside,
                    [action = std::move(action)](sys::Control&) { action(); });
    root.addSubview(back);
}

KeyboardCover keyboardCover(const sys::Notification& notification, double viewHeight) {
    const sys::Rect keyboard =
        sys::Keyboard::rectFromValue(notification.userInfo[sys::kKeyboardFrameEndUserInfoKey]);
    // With a view 667 tall, a keyboard at y 409 and 258 high covers 258; at y 667 it has left the
    // screen and covers 0.
    return {keyboard.y() < viewHeight ? keyboard.height() : 0,
            notification.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble()};
}
