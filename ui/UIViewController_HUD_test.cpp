/*
 * Checks the kept HUD and the timed hint, along with the icon and message HUDs of LoadingHud, all
 * on one window supplied by a test delegate. Time is moved by the fixture's clock, so timed hiding
 * is checked without waiting.
 */
#include "ui/UIViewController_HUD.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/LoadingHud_Add.h"
#include "ui/TNBaseViewController.h"

namespace {

// Hands out the window stored in it, which is null until SetUp() fills it.
struct WindowDelegate : sys::ApplicationDelegate {
    std::shared_ptr<sys::Window> window() const override { return shown; }
    std::shared_ptr<sys::Window> shown;
};

class HudTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        delegate->shown = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        delegate->shown->makeKeyAndVisible();
        sys::Application::shared().setDelegate(delegate);
    }
    sys::ViewPtr window() const { return delegate->shown; }
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<TNBaseViewController> screen = std::make_shared<TNBaseViewController>();
};

TEST_F(HudTest, TimedHintLetsTouchesThroughBelowTheCentre) {
    struct Case {
        double scale;
        double yOffset;
    };
    // At scale 2 the screen counts as 640 x 1136 pixels, which selects 200; at scale 3 it does
    // not, which leaves 150.
    for (const Case c : {Case{2, 200}, Case{3, 150}}) {
        sys::Screen::main().setScaleForTesting(c.scale);
        showHint(*screen, "录音时间太短");
        const auto hud = sys::ProgressHUD::HUDForView(window());
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->mode(), sys::ProgressHUDMode::Text);
        EXPECT_FALSE(hud->isUserInteractionEnabled());
        EXPECT_EQ(hud->labelText(), "录音时间太短");
        EXPECT_EQ(hud->margin(), 10);
        EXPECT_EQ(hud->yOffset(), c.yOffset);
        // Two seconds of showing, then the fade, then a little more to be past the end. The window
        // has to be empty again before the next case looks up its own hint.
        clock().advance(2 + sys::ProgressHUD::kAnimationDuration + 0.01);
        EXPECT_EQ(sys::ProgressHUD::HUDForView(window()), nullptr);
    }
}

TEST_F(HudTest, KeptHudHidesButStaysAndIconHudsGoBySelf) {
    hideHud(*screen);  // none yet: nothing
    showHudInView(*screen, window(), "发送中");
    const auto kept = screen->HUD();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->labelText(), "发送中");
    hideHud(*screen);
    // Gives the hide time to play out, so that finding the HUD still in the window shows it is not
    // removed afterwards.
    clock().advance(1);
    EXPECT_EQ(kept->superview(), window());
    EXPECT_EQ(screen->HUD(), kept);

    LoadingHud::showError("登录失败", nullptr);
    // The kept HUD is still in the window, so the newest one is taken from the end of the list.
    const auto error = sys::ProgressHUD::allHUDsForView(window()).back();
    EXPECT_EQ(error->mode(), sys::ProgressHUDMode::CustomView);
    // After 0.7 seconds and the fade, the error HUD must have left by itself.
    clock().advance(0.7 + sys::ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(error->superview(), nullptr);

    const auto message = LoadingHud::showMessag("请稍候", nullptr);
    EXPECT_TRUE(message->dimBackground());
    // Far longer than the timed HUDs last, to show that no timer hides this one.
    clock().advance(10);
    EXPECT_EQ(message->superview(), window()) << "the caller hides it";
}

}  // namespace
