/*
 * Builds buttons with a touch action, wraps them in bar items and sets them on a controller's
 * navigation item. The text and image functions make a button sized to its content and hand it to
 * one shared placing step, which picks the side from the type. The red-dot function shares the
 * text button but places it itself, without the fixed space. The pair function ignores types: it
 * lays out two buttons by hand in one container, which becomes the right item. Items are set, not
 * appended, so a later call for the same side replaces what was there.
 */
#include "ui/UIViewController_BarButtonItem.h"

#include <algorithm>

#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "ui/ColorUtil.h"

namespace {

// Negative, so the space pulls the button towards the screen's edge instead of pushing it away.
constexpr double kEdgePull = -8;
constexpr double kMinimumPairButtonWidth = 35;
constexpr double kPairHeight = 44;
constexpr double kRedDotSide = 8;

// Sizing comes after the title and font because both decide the width, and
// setBarRedDotButtonWithText() reads that width to place its dot. Both states get the same colour,
// so the title does not change colour while pressed.
std::shared_ptr<sys::Button> textButton(const std::string& title, sys::Control::Action action) {
    auto button = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    button->setTitle(title);
    button->titleLabel()->setFont(sys::Font::system(15));
    button->setTitleColor(ColorUtil::colorWithInt(0), sys::ControlState::Normal);
    button->setTitleColor(ColorUtil::colorWithInt(0), sys::ControlState::Highlighted);
    button->sizeToFit();
    button->addAction(sys::ControlEvent::TouchUpInside, std::move(action));
    return button;
}

// Without a name the setter is not called at all, so callers can pass each optional straight
// through.
void setImageNamed(sys::Button& button, const std::optional<std::string>& name,
                   sys::ControlState state) {
    if (name) button.setImage(sys::Image::named(*name), state);
}

// Places the item on its side behind a fixed space, or as the back item.
sys::BarButtonItem::Ptr place(sys::ViewController& controller, const sys::ViewPtr& button,
                              std::int64_t type) {
    auto item = std::make_shared<sys::BarButtonItem>(button);
    const auto navigationItem = controller.navigationItem();
    switch (type) {
        // Item arrays run from the outer edge inwards on both sides, so the space has to come
        // first, here and for the right side, to act between the screen's edge and the button.
        case 1:
            navigationItem->setLeftBarButtonItems(
                {sys::BarButtonItem::fixedSpace(kEdgePull), item});
            break;
        case 2:
            navigationItem->setRightBarButtonItems(
                {sys::BarButtonItem::fixedSpace(kEdgePull), item});
            break;
        // Reached by 0, 3 or a negative number alike. The back item is a single item, so there is
        // no room for a fixed space.
        default:
            navigationItem->setBackBarButtonItem(item);
            break;
    }
    return item;
}

// Only ever widens: a width of 20 becomes 35, while 35 or 60 stays. The origin and height are
// kept.
void widenToMinimum(sys::View& view) {
    const sys::Rect frame = view.frame();
    if (frame.width() < kMinimumPairButtonWidth) {
        view.setFrame({frame.x(), frame.y(), kMinimumPairButtonWidth, frame.height()});
    }
}

}  // namespace

sys::BarButtonItem::Ptr setBarButtonWithText(sys::ViewController& controller,
                                             const std::string& title, sys::Control::Action action,
                                             std::int64_t type) {
    return place(controller, textButton(title, std::move(action)), type);
}

sys::BarButtonItem::Ptr setBarButtonWithNormalImg(sys::ViewController& controller,
                                                  const std::optional<std::string>& normalImg,
                                                  const std::optional<std::string>& highlightedImg,
                                                  const std::optional<std::string>& disabledImg,
                                                  sys::Control::Action action, std::int64_t type,
                                                  bool thin) {
    (void)thin;  // kept for callers; it never changed the button
    auto button = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    setImageNamed(*button, normalImg, sys::ControlState::Normal);
    setImageNamed(*button, highlightedImg, sys::ControlState::Highlighted);
    setImageNamed(*button, disabledImg, sys::ControlState::Disabled);
    // Must follow the images, since the button has no title and takes its size from them.
    button->sizeToFit();
    button->addAction(sys::ControlEvent::TouchUpInside, std::move(action));
    return place(controller, button, type);
}

sys::BarButtonItem::Ptr setBarButtonWithNormalImg(sys::ViewController& controller,
                                                  const std::optional<std::string>& normalImg,
                                                  const std::optional<std::string>& highlightedImg,
                                                  sys::Control::Action action, std::int64_t type) {
    return setBarButtonWithNormalImg(controller, normalImg, highlightedImg, std::nullopt,
                                     std::move(action), type, false);
}

sys::BarButtonItem::Ptr setBarBackButton(sys::ViewController& controller,
                                         sys::Control::Action action) {
    // Type 1 makes this an ordinary left item, not the back item, so a tap runs the given action
    // and any going back is up to that action.
    return setBarButtonWithNormalImg(controller, "back_black", std::nullopt, std::move(action), 1);
}

sys::ViewPtr setBarRedDotButtonWithText(sys::ViewController& controller, const std::string& title,
                                        sys::Control::Action action, std::int64_t type) {
    auto button = textButton(title, std::move(action));
    // Starts where the button ends: on a button 30 points wide the dot covers x 30 to 38, outside
    // the button's bounds. The position is worked out once, so a title changed later does not move
    // it.
    auto dot = std::make_shared<sys::View>(
        sys::Rect{button->frame().width(), 0, kRedDotSide, kRedDotSide});
    dot->setBackgroundColor(ColorUtil::colorWithInt(0xEC2505));
    // Half the side turns the square into a circle.
    dot->layer().cornerRadius = kRedDotSide / 2;
    // The caller shows and hides the dot through the returned view.
    dot->setHidden(true);
    button->addSubview(dot);

    auto item = std::make_shared<sys::BarButtonItem>(button);
    const auto navigationItem = controller.navigationItem();
    switch (type) {
        // A single item without the fixed space, so this button sits 8 points further in than one
        // placed by place().
        case 1:
            navigationItem->setLeftBarButtonItem(item);
            break;
        case 2:
            navigationItem->setRightBarButtonItem(item);
            break;
        default:
            navigationItem->setBackBarButtonItem(item);
            break;
    }
    return dot;
}

// Places the two buttons by their measured widths, 5 points apart. With both at the minimum, the
// first covers 0 to 35, the image button starts at 40 and the container is 35 + 35 + 5 = 75 wide.
// The action goes to the image button alone; the caller's button keeps whatever actions it already
// has.
std::shared_ptr<sys::Button> setRightBarButtonWithNormalImg(
    sys::ViewController& controller, const std::optional<std::string>& normalImg,
    const std::optional<std::string>& highlightedImg, sys::Control::Action action,
    const std::shared_ptr<sys::Button>& secondBtn) {
    // The width of 90 is provisional and is replaced below, once both buttons have been measured.
    auto container = std::make_shared<sys::View>(sys::Rect{0, 0, 90, kPairHeight});
    container->setBackgroundColor(sys::Color::clear());

    // The button must not be null. Its earlier frame is given up: it is fitted to its content,
    // widened if need be, then moved to the origin at the full height.
    secondBtn->sizeToFit();
    widenToMinimum(*secondBtn);
    const double secondWidth = secondBtn->frame().width();
    secondBtn->setFrame({0, 0, secondWidth, kPairHeight});
    secondBtn->setBackgroundColor(sys::Color::clear());
    container->addSubview(secondBtn);

    auto imageButton = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    imageButton->setBackgroundColor(sys::Color::clear());
    setImageNamed(*imageButton, normalImg, sys::ControlState::Normal);
    setImageNamed(*imageButton, highlightedImg, sys::ControlState::Highlighted);
    imageButton->sizeToFit();
    widenToMinimum(*imageButton);
    // Read after widening, because both the button's frame and the container's width are built
    // from it.
    const double imageWidth = imageButton->frame().width();
    imageButton->setFrame({secondWidth + 5, 0, imageWidth, kPairHeight});
    imageButton->addAction(sys::ControlEvent::TouchUpInside, std::move(action));
    container->addSubview(imageButton);

    const sys::Rect frame = container->frame();
    container->setFrame({frame.x(), frame.y(), secondWidth + imageWidth + 5, frame.height()});
    // Both buttons drawn 10 points further right.
    const sys::Rect bounds = container->bounds();
    // A bounds origin of -10 shifts the content, not the container: the buttons' frames still read
    // 0 and, say, 40, but appear at 10 and 50. The bounds are read after the new frame is set, so
    // writing their size back keeps the final width and not the provisional 90.
    container->setBounds({-10, bounds.y(), bounds.width(), bounds.height()});

    controller.navigationItem()->setRightBarButtonItem(
        std::make_shared<sys::BarButtonItem>(container));
    return imageButton;
}
