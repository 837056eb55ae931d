/*
 * Checks the two round turning buttons, the one on the goddess's tab bar and the grab switch, by
 * reading the ring's state, the centre picture and the notifications that stop and restart the
 * ring. The tab bar's button is taken from the shared GoddessManagerView, while the other tests
 * make their own managers. Background and foreground are simulated by posting the application
 * notifications, in that order, on the default centre.
 */
#include "summon/GoddessCallManager.h"

#include <gtest/gtest.h>

#include "homes/GoddessManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "summon/GoddessActionCallManager.h"
#include "summon/GoddessActionVC.h"
#include "summon/SummonTest.h"

namespace {

class GoddessCallManagerTest : public SummonTest {
protected:
    // Posts the background notification before the active one, because the first stops a turning
    // ring and the second gives the manager its chance to start it again.
    static void backAndForth() {
        auto& centre = sys::NotificationCenter::defaultCenter();
        centre.post(kAppEnterBackgroundNotification);
        centre.post(kAppDidBecomeActiveNotification);
    }
    static std::string centreImage(const CallView& button) {
        // The picture may be null, so the name is read behind a check and a button without a
        // picture fails the expectation instead of crashing the test.
        const auto image = button.profileView()->image();
        return image ? image->name() : "";
    }
};

TEST_F(GoddessCallManagerTest, TheTabBarButtonTurnsAndTurnsAgainAfterTheBackground) {
    const auto bar = GoddessManagerView::sharedInstance();
    const auto button = bar->callManager()->currentCallView();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview().get(), bar.get());
    // The superview was checked first because a centre is given in the superview's coordinates:
    // half the bar's width and height means the middle of the bar.
    EXPECT_EQ(button->center(), (sys::Point{bar->frame().width() / 2, bar->frame().height() / 2}));
    EXPECT_EQ(centreImage(*button), "icon_manager_vadu");
    EXPECT_TRUE(button->isRuning());
    EXPECT_EQ(button->animationDuration(), 0) << "the default speed, 2 s a turn";

    sys::NotificationCenter::defaultCenter().post(kAppEnterBackgroundNotification);
    EXPECT_FALSE(button->isRuning());
    sys::NotificationCenter::defaultCenter().post(kAppDidBecomeActiveNotification);
    EXPECT_TRUE(button->isRuning());
}

TEST_F(GoddessCallManagerTest, ATapPresentsANewGrabScreenOverTheCurrentScreen) {
    // The way to keep the screens below visible depends on the system version: at 8.1 the
    // presented screen carries the OverCurrentContext style, at 7.1 the presenting navigator
    // carries CurrentContext.
    for (const auto& [version, overContext] : {std::pair{"8.1", true}, {"7.1", false}}) {
        // The setting decides, whatever kernel the machine runs.
        sys::Config::shared().setForTesting("system_version", version);
        sys::Application::shared().adoptMachineIdentity({"5.10.0", "x86_64"});
        // The navigator serves both passes, so its style is reset first; a CurrentContext found
        // later then comes from this pass's tap.
        navigator->setModalPresentationStyle(sys::ModalPresentationStyle::FullScreen);
        const auto manager = sys::Object::make<GoddessCallManager>();
        manager->callView();
        manager->callViewClicked();
        const auto screen =
            std::dynamic_pointer_cast<GoddessActionVC>(navigator->presentedViewController());
        ASSERT_TRUE(screen) << version;
        EXPECT_EQ(
            screen->modalPresentationStyle() == sys::ModalPresentationStyle::OverCurrentContext,
            overContext)
            << version;
        EXPECT_EQ(
            navigator->modalPresentationStyle() == sys::ModalPresentationStyle::CurrentContext,
            !overContext)
            << version;
        // Moves the clock past the presentation, since a covered screen could leave the window at
        // the end of the transition and not at its start.
        clock().advance(sys::ViewController::kTransitionDuration);
        EXPECT_TRUE(navigator->view()->window()) << "the screen below stays visible";
        // Dismissed without animation so that the next pass finds the navigator with nothing
        // presented.
        screen->dismissViewControllerAnimated(false);
    }
}

TEST_F(GoddessCallManagerTest, TheSwitchShowsItsStateAndTurnsOnlyWhileOn) {
    const auto manager = std::make_shared<GoddessActionCallManager>();
    const auto button = manager->callView();
    EXPECT_EQ(button->frame(), (sys::Rect{0, 0, 65, 65}));
    EXPECT_EQ(button->animationDuration(), 1);
    EXPECT_FALSE(manager->on());
    // Picture name and state run opposite ways: off shows btn_grab_on, on shows btn_grab_off.
    EXPECT_EQ(centreImage(*button), "btn_grab_on");
    EXPECT_FALSE(button->isRuning());

    manager->setOn(true);
    EXPECT_EQ(centreImage(*button), "btn_grab_off");
    EXPECT_TRUE(button->isRuning());
    // Held across the second setOn(true): an equal animation afterwards shows that the ring was
    // not restarted.
    const auto rotation = button->circleView()->animationForKey(CallView::kRotationKey);
    manager->setOn(true);
    EXPECT_EQ(button->circleView()->animationForKey(CallView::kRotationKey), rotation)
        << "the same state leaves the ring as it is";
    backAndForth();
    EXPECT_TRUE(button->isRuning()) << "on: it turns again after the background";

    manager->setOn(false);
    EXPECT_EQ(centreImage(*button), "btn_grab_on");
    EXPECT_FALSE(button->isRuning());
    // The active notification alone must not start the ring; the manager's state decides.
    backAndForth();
    EXPECT_FALSE(button->isRuning()) << "off: it stays still";
    EXPECT_TRUE(button->goddessNumber()->isHidden());
}

}  // namespace
