/*
 * Builds the basket area in a navigation bar and returns handles to the two views that change
 * later. The dot and label are shared with the view tree, so show updates what is on screen. Call
 * show after install: until then the dot is visible without a number.
 */
#include "goods/detail/BasketCountBar.h"

#include <string>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ViewController.h"

BasketCountBar BasketCountBar::install(sys::ViewController& screen, sys::Control::Action action) {
    constexpr double kHeight = 44;
    auto container = std::make_shared<sys::View>(sys::Rect{0, 0, 60, kHeight});
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame(container->bounds());
    button->addAction(sys::ControlEvent::TouchUpInside, std::move(action));
    // The button goes in first and fills the area; the images and label laid over it take no
    // touches by default, so a tap on them still reaches it.
    container->addSubview(button);

    BasketCountBar bar;
    bar.redDot = std::make_shared<sys::ImageView>(sys::Image::named("circle_red"));
    bar.redDot->setFrame({container->frame().maxX() - 15, 10, 15, 15});
    container->addSubview(bar.redDot);
    // The label shares the dot's frame, x 45 to 60 and y 10 to 25, which centres the count on the
    // dot.
    bar.countLabel = std::make_shared<sys::Label>(bar.redDot->frame());
    bar.countLabel->setFont(sys::Font::system(10));
    bar.countLabel->setTextColor(sys::Color::whiteColor());
    bar.countLabel->setTextAlignment(sys::TextAlignment::Center);
    container->addSubview(bar.countLabel);
    auto hanger = std::make_shared<sys::ImageView>(sys::Image::named("icon_hanger_black"));
    const sys::Rect dot = bar.redDot->frame();
    const sys::Size size = hanger->frame().size;
    // The hanger's right edge lies 2 points left of the dot's centre: 60 - 7.5 - 2 = 50.5. One of
    // 24 by 20 would start at x = 26.5, y = 12.
    hanger->setFrame({dot.maxX() - dot.width() / 2 - size.width - 2, (kHeight - size.height) / 2,
                      size.width, size.height});
    container->addSubview(hanger);
    // The negative space comes first and so shifts the area 10 points towards the screen's edge.
    screen.navigationItem()->setRightBarButtonItems(
        {sys::BarButtonItem::fixedSpace(-10), std::make_shared<sys::BarButtonItem>(container)});
    return bar;
}

void BasketCountBar::show(std::size_t count) const {
    // A count of 0 empties the text as well as hiding the dot, since the label is a separate view
    // that would stay visible.
    countLabel->setText(count < 1 ? std::string() : std::to_string(count));
    redDot->setHidden(count < 1);
}
