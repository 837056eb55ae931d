/*
 * Drives the settings screen through its table, as a user would, and checks the image cache, the
 * stored settings and the login state behind it. Tests open the screen with open(), which returns
 * once the cache size has been measured, then read or tap cells. Section 0 holds the two switches;
 * section 1 holds the cache row and the footer with the logout button. Cache and settings outlive
 * a screen, so a test fills them before opening and opens a second screen to see what was kept.
 */
#include "account/ConfigVC.h"

#include <gtest/gtest.h>

#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableViewCell.h"
#include "summon/SummonTest.h"
#include "ui/LoadingView.h"

namespace {

class ConfigVCTest : public SummonTest {
protected:
    // Puts `bytes` into the image cache's disk store.
    static void fillCache(std::size_t bytes) {
        // The folder is created first because the cache may not have written anything yet. A
        // single file is enough, as the tests look only at the total size.
        const auto folder = sys::ImageCache::shared().diskCachePath();
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(sys::writeFileAtomically(folder / "filler", sys::Data(bytes, 0x5A)));
    }

    std::shared_ptr<ConfigVC> open() {
        auto screen = sys::ViewController::make<ConfigVC>();
        navigator->pushViewController(screen, false);
        // The measurement runs on the shared background queue, then reports on the main loop.
        sys::DispatchQueue::global().waitUntilIdle();
        loop().runUntilIdle();
        // A loading view still showing here would mean the measurement has not been reported, and
        // the cache row could not be compared yet.
        EXPECT_TRUE(screen->loadingView()->isHidden());
        return screen;
    }

    static std::shared_ptr<sys::TableViewCell> cell(ConfigVC& screen, std::int64_t section,
                                                    std::int64_t row) {
        // Layout comes first so that the table has built its rows before one of them is asked for.
        screen.tableView()->layoutIfNeeded();
        return screen.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(row, section));
    }
    static std::string sizeText(ConfigVC& screen) {
        const auto label =
            std::dynamic_pointer_cast<sys::Label>(cell(screen, 1, 0)->accessoryView());
        return label ? label->text() : "<none>";
    }
    static std::shared_ptr<sys::Switch> toggle(ConfigVC& screen, std::int64_t row) {
        return std::dynamic_pointer_cast<sys::Switch>(cell(screen, 0, row)->accessoryView());
    }
};

TEST_F(ConfigVCTest, TheCacheRowShowsMegabytesWithTwoDecimals) {
    // The divisor is 1048576: 1572864 / 1048576 = 1.5. The last case sits just under the rounding
    // step, as 5242 / 1048576 is about 0.004999 and still rounds to 0.00, while 5243 would give
    // 0.01.
    for (const auto& [bytes, text] :
         {std::pair{0.0, "0.00M"}, {3145728.0, "3.00M"}, {1572864.0, "1.50M"}, {5242.0, "0.00M"}}) {
        EXPECT_EQ(ConfigVC::cacheSizeText(bytes), text) << bytes;
    }
    // The size is read when a screen opens, so the cache is filled between two openings and the
    // second screen is the one expected to show 3145728 / 1048576 = 3.00.
    EXPECT_EQ(sizeText(*open()), "0.00M");
    fillCache(3145728);
    const auto screen = open();
    EXPECT_EQ(screen->title(), "设置");
    EXPECT_EQ(sizeText(*screen), "3.00M");
}

TEST_F(ConfigVCTest, ClearingUnderItsHudEmptiesTheCache) {
    fillCache(3145728);
    const auto screen = open();
    screen->tableView()->selectRow(sys::IndexPath::forRow(0, 1));
    const auto hud = sys::ProgressHUD::HUDForView(screen->view());
    ASSERT_TRUE(hud);
    EXPECT_TRUE(screen->view()->findByText(ConfigVC::kClearingText));
    // The HUD has faded at alpha 0 but is still in the view; advancing the clock by its animation
    // duration lets the removal happen, which the next check needs.
    ASSERT_TRUE(loop().runUntil([&] { return hud->alpha() == 0; }));
    clock().advance(sys::ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(sys::ProgressHUD::HUDForView(screen->view()));
    EXPECT_EQ(sizeText(*screen), "0.00M");
    EXPECT_EQ(sys::ImageCache::shared().getSize(), 0u);
}

TEST_F(ConfigVCTest, TheSwitchesKeepTheirSettingAtOnce) {
    auto& defaults = sys::UserDefaults::standard();
    defaults.setBool(true, ConfigVC::kVoiceKey);
    defaults.setBool(true, ConfigVC::kShakeKey);
    auto screen = open();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(cell(*screen, 0, 0)->textLabel()->text(), "声音");
    ASSERT_TRUE(toggle(*screen, 0));
    EXPECT_TRUE(toggle(*screen, 0)->isOn());

    screen->tableView()->selectRow(sys::IndexPath::forRow(0, 0));
    EXPECT_TRUE(defaults.boolForKey(ConfigVC::kVoiceKey)) << "the row's text changes nothing";
    const auto voice = toggle(*screen, 0);
    // The value is set first and the event sent by hand, in the order a user's flip would produce,
    // since the handler is expected to store the new state.
    voice->setOn(false);
    voice->sendActions(sys::ControlEvent::ValueChanged);
    EXPECT_FALSE(defaults.boolForKey(ConfigVC::kVoiceKey));
    EXPECT_TRUE(defaults.boolForKey(ConfigVC::kShakeKey));

    // A fresh screen has to take its switches from the stored settings, so this shows that the
    // change was saved and not just held by the old switch.
    navigator->popToRootViewControllerAnimated(false);
    screen = open();
    EXPECT_FALSE(toggle(*screen, 0)->isOn());
    EXPECT_TRUE(toggle(*screen, 1)->isOn());
}

TEST_F(ConfigVCTest, LogoutSignsOutAndReturnsToTheRoot) {
    bool posted = false;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, UserCenterLogoutNotification, [&](const sys::Notification&) { posted = true; });
    const auto screen = open();
    const auto footer = screen->viewForFooterInSection(*screen->tableView(), 1);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(screen->viewForFooterInSection(*screen->tableView(), 0));
    const auto logout = std::dynamic_pointer_cast<sys::Button>(footer->findByText("退出账号"));
    ASSERT_TRUE(logout);
    logout->sendActions(sys::ControlEvent::TouchUpInside);
    // The return to the root is animated, so the clock has to pass the transition before the stack
    // is counted; a size of 1 is the root alone.
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(navigator->viewControllers().size(), 1u);
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
