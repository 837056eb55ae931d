/*
 * Drives touches through the shared event dispatcher to check that the intro resizes with its
 * window and that a tap, but not a drag, removes it.
 */
#include "ui/QYIntroView.h"

#include <gtest/gtest.h>

#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class QYIntroViewTest : public testing::SandboxTest {};

TEST_F(QYIntroViewTest, CoversTheWindowUntilATapAnywhereOnItRemovesIt) {
    auto window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto intro = sys::View::make<QYIntroView>(window->bounds());
    auto tip = std::make_shared<sys::ImageView>(sys::Rect{100, 200, 120, 80});
    intro->addSubview(tip);
    window->addSubview(intro);

    window->setFrame({0, 0, 375, 667});
    EXPECT_EQ(intro->frame(), (sys::Rect{0, 0, 375, 667})) << "it follows the window's size";
    auto& events = sys::EventDispatch::sharedInstance();
    // The finger travels 50 points before it lifts, which must not count as a tap.
    events.touchDown(window, {10, 10});
    events.touchMove({60, 10});
    events.touchUp();
    EXPECT_EQ(intro->superview(), window) << "a drag is not a tap";
    // The tap lands on the intro's image subview, yet the intro's own recognizer must answer.
    events.tap(tip);
    EXPECT_EQ(intro->superview(), nullptr);
}

}  // namespace
