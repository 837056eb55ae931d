/*
 * Drives HUDs on a 320 by 568 view with a clock the tests move by hand, and checks when they hide,
 * when they leave the view and what their box holds. Hiding and removal are checked apart, since
 * an animated hide blanks the HUD first and removes it kAnimationDuration later, and only if asked
 * to.
 */
#include "platform/uikit/ProgressHUD.h"

#include <gtest/gtest.h>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class ProgressHUDTest : public testing::SandboxTest {
protected:
    sys::ViewPtr view = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 568});
};

TEST_F(ProgressHUDTest, HideAfterDelayRemovesTheHUDOnTheClock) {
    auto hud = sys::ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText("加载中");
    hud->setRemoveFromSuperViewOnHide(true);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_NE(view->findByText("加载中"), nullptr);
    hud->hide(true, 0.7);
    // Just short of the 0.7 delay, so the HUD must still show; the next 0.01 makes the hide fall
    // due.
    clock().advance(0.69);
    EXPECT_TRUE(hud->isShowing());
    clock().advance(0.01);
    // Hidden at once, removed when the fade is over.
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(hud->superview(), view);
    clock().advance(sys::ProgressHUD::kAnimationDuration);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, AHiddenHUDStaysUnlessAskedToGo) {
    auto hud = sys::ProgressHUD::showHUDAddedTo(view, true);
    hud->hide(false);
    // Removal was not asked for, so the hidden HUD is still a subview and is still found.
    EXPECT_EQ(sys::ProgressHUD::HUDForView(view), hud);
    // Showing again before a delayed hide falls due cancels it.
    hud->hide(true, 1);
    hud->show(true);
    // Well past both the cancelled hide at 1 and the end its fade would have had at 1.3.
    clock().advance(2);
    EXPECT_TRUE(hud->isShowing());
}

TEST_F(ProgressHUDTest, HideAllRemovesEveryHUDOfTheView) {
    sys::ProgressHUD::showHUDAddedTo(view, false);
    auto top = sys::ProgressHUD::showHUDAddedTo(view, false);
    EXPECT_EQ(sys::ProgressHUD::HUDForView(view), top);
    EXPECT_EQ(sys::ProgressHUD::hideAllHUDsForView(view, false), 2u);
    // Unanimated hides finish inside the call, so no clock step is needed before the view is
    // empty.
    EXPECT_EQ(sys::ProgressHUD::HUDForView(view), nullptr);
    EXPECT_FALSE(sys::ProgressHUD::hideHUDForView(view, false));
}

TEST_F(ProgressHUDTest, ModesChooseTheBoxContent) {
    struct Case {
        sys::ProgressHUDMode mode;
        bool spinner;
        bool custom;
    };
    for (const Case c : {Case{sys::ProgressHUDMode::Indeterminate, true, false},
                         Case{sys::ProgressHUDMode::Text, false, false},
                         Case{sys::ProgressHUDMode::CustomView, false, true}}) {
        auto hud = sys::ProgressHUD::showHUDAddedTo(view, false);
        auto icon = std::make_shared<sys::ImageView>(sys::ProgressHUD::bundleImage("error.png"));
        // Set in each case, so the mode alone decides whether the icon enters the box.
        hud->setCustomView(icon);
        hud->setMode(c.mode);
        hud->setLabelText("失败");
        hud->layoutIfNeeded();
        EXPECT_EQ(hud->indicator()->superview() != nullptr, c.spinner);
        EXPECT_EQ(icon->superview() != nullptr, c.custom);
        hud->removeFromSuperview();
    }
}

TEST_F(ProgressHUDTest, TextHintBoxSitsBelowTheCentreByItsOffset) {
    auto hud = sys::ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(sys::ProgressHUDMode::Text);
    hud->setLabelText("hint");
    hud->setMargin(10);
    hud->setYOffset(150);
    hud->layoutIfNeeded();
    const sys::Size text = hud->label()->frame().size;
    const sys::Rect box = hud->boxFrame();
    // Text mode with no details leaves one label, so the box is its size plus a margin of 10 on
    // each side.
    EXPECT_EQ(box.size, (sys::Size{text.width + 20, text.height + 20}));
    EXPECT_EQ(box.midX(), 160);
    // The HUD's middle is 568 / 2 = 284, and the offset moves the box 150 down to 434.
    EXPECT_EQ(box.midY(), 284 + 150);
}

TEST_F(ProgressHUDTest, BundleHasTheErrorAndSuccessIcons) {
    for (const char* name : {"error.png", "success.png"}) {
        const auto image = sys::ProgressHUD::bundleImage(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->size(), (sys::Size{37, 37}));
    }
    EXPECT_EQ(sys::ProgressHUD::bundleImage("missing.png"), nullptr);
}

}  // namespace
