/*
 * Checks where each kind of bar button ends up on the navigation item and how it is laid out. The
 * first test follows the type through the left, right and back positions and fires an action by
 * hand; the second checks the geometry of the red dot and of the button pair. Each test works on a
 * fresh controller.
 */
#include "ui/UIViewController_BarButtonItem.h"

#include <gtest/gtest.h>

#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationItem.h"
#include "testing/SandboxTest.h"

namespace {

class BarButtonItemTest : public testing::SandboxTest {
protected:
    std::shared_ptr<sys::ViewController> screen = std::make_shared<sys::ViewController>();
    int taps = 0;
    // The action captures the fixture, so it may only run while the test is alive.
    sys::Control::Action tap() {
        return [this](sys::Control&) { ++taps; };
    }
};

TEST_F(BarButtonItemTest, TypePlacesTheButtonBehindAFixedSpaceOrAsTheBackItem) {
    const auto right = setBarButtonWithText(*screen, "完成", tap(), 2);
    const auto& items = screen->navigationItem()->rightBarButtonItems();
    // Asserted, not expected, because the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->isFixedSpace());
    EXPECT_EQ(items[0]->width(), -8);
    EXPECT_EQ(items[1], right);
    const auto button = std::dynamic_pointer_cast<sys::Button>(right->customView());
    EXPECT_EQ(button->title(), "完成");
    button->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 1);

    // Type 3 stands for every number other than 1 and 2; the left side must stay empty.
    const auto back = setBarButtonWithText(*screen, "返回", tap(), 3);
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem(), back);
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItems().empty());

    const auto arrow = setBarBackButton(*screen, tap());
    const auto arrowButton = std::dynamic_pointer_cast<sys::Button>(arrow->customView());
    ASSERT_NE(arrowButton->image(), nullptr);
    EXPECT_EQ(arrowButton->image()->name(), "back_black");
    // The last left item is the button, as the fixed space comes first.
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems().back(), arrow);
}

TEST_F(BarButtonItemTest, RedDotAndRightHandPair) {
    const auto dot = setBarRedDotButtonWithText(*screen, "消息", tap(), 1);
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(dot->frame().size, (sys::Size{8, 8}));
    EXPECT_EQ(dot->layer().cornerRadius, 4);
    EXPECT_EQ(dot->frame().x(), dot->superview()->frame().width());
    // One item, not two: the red-dot button gets no fixed space.
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 1u);

    // At 20 x 20 and without a title the button falls below the minimum, so it must come out 35
    // wide and 44 high, which puts the image button at 35 + 5 = 40.
    auto second = std::make_shared<sys::Button>(sys::Rect{0, 0, 20, 20});
    const auto image =
        setRightBarButtonWithNormalImg(*screen, "back_black", std::nullopt, tap(), second);
    EXPECT_EQ(second->frame(), (sys::Rect{0, 0, 35, 44}));
    EXPECT_EQ(image->frame().x(), 40);
    EXPECT_EQ(image->frame().width(), 35);
    const auto container = image->superview();
    EXPECT_EQ(container->frame().width(), 75);
    EXPECT_EQ(container->bounds().x(), -10);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->customView(), container);
}

}  // namespace
