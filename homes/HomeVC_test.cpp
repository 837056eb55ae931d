#include "homes/HomeVC.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "feeds/EssenceListVC.h"
#include "feeds/SceneListVC.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomesTest.h"
#include "homes/MensManagerView.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/Screen.h"
#include "ui/TitleSegmentView.h"

namespace {

constexpr const char* kEmptyPage = R"({"errCode": 200, "data": {"nextpage": "0", "list": []}})";

class HomeVCTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        service.reply("GET", EssenceListVC::kPath, kEmptyPage);
        service.reply("GET", SceneListVC::kPath, kEmptyPage);
    }
    std::shared_ptr<HomeVC> openHome() {
        auto home = sys::ViewController::make<HomeVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        settle();
        return home;
    }
    static int scenePageEvents() {
        int count = 0;
        for (const auto& event : sys::Analytics::shared().events())
            count += event.id == HomeVC::kScenePageEvent ? 1 : 0;
        return count;
    }
};

TEST_F(HomeVCTest, BothFeedsLoadAtOnceAndTheScenePageRaisesItsEventEachTimeItIsSelected) {
    const auto home = openHome();
    ASSERT_EQ(home->children().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<EssenceListVC>(home->children()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<SceneListVC>(home->children()[1]));
    EXPECT_EQ(home->titleView()->titleArray(), (std::vector<std::string>{"最新", "drapolix"}));
    EXPECT_EQ(service.requests("GET", EssenceListVC::kPath).size(), 1u);
    EXPECT_EQ(service.requests("GET", SceneListVC::kPath).size(), 1u);
    EXPECT_FALSE(home->enableRightSwipe());
    EXPECT_EQ(scenePageEvents(), 0);

    home->titleViewClicked(1);
    home->titleViewClicked(1);
    home->titleViewClicked(0);
    EXPECT_EQ(scenePageEvents(), 2);
    const auto& scroll = home->scrollView();
    scroll->setContentOffset({scroll->frame().width(), 0});
    home->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(scenePageEvents(), 3) << "a swipe that settles on the scene page";
}

TEST_F(HomeVCTest, TheRolesTabBarShowsOverTheHomeOnlyAndThePagesEndAboveIt) {
    const auto home = openHome();
    const auto bar = MensManagerView::sharedInstance();
    EXPECT_FALSE(bar->isHidden());
    home->view()->layoutIfNeeded();
    EXPECT_EQ(home->view()->frame().height(),
              sys::Screen::main().bounds().height() - 44 - bar->managerViewHeight() - 10);

    navigator->pushViewController(sys::ViewController::make<sys::ViewController>(), false);
    loop().runUntilIdle();
    EXPECT_TRUE(bar->isHidden());
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(HomeVCTest, WithNoSignedInUserTheGoddessesBarIsTheOneShown) {
    UserCenter::sharedInstance().logout();
    const auto bar = GoddessManagerView::sharedInstance();
    bar->setHidden(true);
    openHome();
    EXPECT_FALSE(bar->isHidden());
}

}  // namespace
