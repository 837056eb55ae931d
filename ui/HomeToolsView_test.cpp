/*
 * Drives the panel inside a key window with simulated touches and swipes, then reads back its
 * frame, its blurred picture and the shared application's status bar style. The panel begins
 * parked off the left edge. After an animated show the tests advance the clock, after an
 * unanimated one they run the loop until idle, before they check the settled state.
 */
#include "ui/HomeToolsView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class HomeToolsViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        // The panel pictures the key window, so this window must be key before the panel is shown.
        window->makeKeyAndVisible();
        panel = sys::View::make<HomeToolsView>(sys::Rect{-320, 0, 320, 568});
        window->addSubview(panel);
    }
    std::shared_ptr<sys::Window> window;
    std::shared_ptr<HomeToolsView> panel;
};

TEST_F(HomeToolsViewTest, SlidesInOverABlurredPictureAndHidesOnATouchBesideItsContent) {
    ASSERT_NE(panel->displayView(), nullptr);
    ASSERT_NE(panel->blurIV(), nullptr);
    panel->viewShow(true, true);
    EXPECT_NE(panel->blurIV()->image(), nullptr) << "the picture is taken as it starts";
    EXPECT_TRUE(panel->blurIV()->isHidden());
    clock().advance(0.3);
    EXPECT_EQ(panel->frame().x(), 0);
    EXPECT_FALSE(panel->blurIV()->isHidden());

    sys::EventDispatch::sharedInstance().tap(panel->displayView());
    EXPECT_TRUE(panel->show()) << "a touch on the content keeps it";
    // x = 300 is inside the 320-point window but is expected to fall beside the content.
    const sys::Point beside{300, 300};
    auto& events = sys::EventDispatch::sharedInstance();
    events.touchDown(window, beside);
    events.touchUp(beside);
    EXPECT_FALSE(panel->show());
    clock().advance(0.3);
    EXPECT_TRUE(panel->blurIV()->isHidden());

    panel->viewShow(true, false);
    loop().runUntilIdle();
    events.swipe(panel, sys::SwipeDirectionLeft);
    EXPECT_FALSE(panel->show()) << "a left swipe hides it";
}

TEST_F(HomeToolsViewTest, TheStatusBarIsLightOverThePanelAndComesBackAfter) {
    auto& app = sys::Application::shared();
    app.setStatusBarStyle(sys::StatusBarStyle::Default);
    panel->viewShow(true, true);
    clock().advance(0.3);
    EXPECT_EQ(app.statusBarStyle(), sys::StatusBarStyle::LightContent)
        << "a black clock is lost on the dark column";
    panel->viewShow(false, true);
    // Checked without advancing the clock: the old look returns when the hide starts, not when it
    // ends.
    EXPECT_EQ(app.statusBarStyle(), sys::StatusBarStyle::Default);

    panel->viewShow(true, false);
    loop().runUntilIdle();
    ASSERT_EQ(app.statusBarStyle(), sys::StatusBarStyle::LightContent);
    // The panel leaves while still shown, so here the removal itself has to restore the style.
    panel->removeFromSuperview();
    EXPECT_EQ(app.statusBarStyle(), sys::StatusBarStyle::Default) << "the panel left with its home";
}

}  // namespace
