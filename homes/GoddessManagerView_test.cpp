#include "homes/GoddessManagerView.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "homes/HomesTest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"

namespace {

class GoddessManagerViewTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        signInGoddess();
        bar = GoddessManagerView::sharedInstance();
        sys::NotificationCenter::defaultCenter().addObserver(
            this, NOTI_DRESSROOM_UNREADER, [this](const sys::Notification&) { ++reloads; });
    }
    void TearDown() override {
        sys::NotificationCenter::defaultCenter().removeObserver(this);
        HomesTest::TearDown();
    }

    void becomeActive() {
        sys::NotificationCenter::defaultCenter().post(kAppDidBecomeActiveNotification);
        loop().runUntilIdle();
        settle();
    }

    int reloads = 0;
    std::shared_ptr<GoddessManagerView> bar;
};

TEST_F(GoddessManagerViewTest, FittingRoomsWithNewGoodsMarkTheTabAndReloadTheList) {
    struct Case {
        const char* reply;
        bool dot;
        int reloads;
    };
    // The dot stays once shown: only a switch to the tab clears it.
    for (const Case& c : {Case{R"({"errCode":200,"data":{"fitting_room_num":"0"}})", false, 0},
                          Case{R"({"errCode":200,"data":{}})", false, 0},
                          Case{R"({"errCode":200,"data":{"fitting_room_num":2}})", true, 1},
                          Case{R"({"errCode":200,"data":{"fitting_room_num":"0"}})", true, 1},
                          Case{R"({"errCode":500})", true, 1}}) {
        SCOPED_TRACE(c.reply);
        service.reply("GET", GoddessManagerView::kUnreadPath, c.reply);
        becomeActive();
        EXPECT_EQ(!bar->redCircle()->isHidden(), c.dot);
        EXPECT_EQ(reloads, c.reloads);
    }
    EXPECT_EQ(bar->redCircle()->tag(), HomeTabIndexDressRoom);
    EXPECT_EQ(service.requests("GET", GoddessManagerView::kUnreadPath).back().queryValue("token"),
              std::optional<std::string>(kToken));
}

// The bar stays over every session; a count answered after the session that asked ended marks
// nothing and reloads nothing.
TEST_F(GoddessManagerViewTest, ACountOfAnEndedSessionMarksNothing) {
    service.reply("GET", GoddessManagerView::kUnreadPath,
                  R"({"errCode":200,"data":{"fitting_room_num":2}})");
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        SCOPED_TRACE(c.name);
        signInGoddess();
        bar->redCircle()->setHidden(true);
        reloads = 0;
        service.hold("GET", GoddessManagerView::kUnreadPath);
        sys::NotificationCenter::defaultCenter().post(kAppDidBecomeActiveNotification);
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoddessManagerView::kUnreadPath) == 1; }));
        c.meanwhile();
        service.release("GET", GoddessManagerView::kUnreadPath);
        settle();
        EXPECT_EQ(!bar->redCircle()->isHidden(), c.stands);
        EXPECT_EQ(reloads, c.stands ? 1 : 0);
    }
}

TEST_F(GoddessManagerViewTest, SignedOutTheAppClearsItsBadgeAndAsksNothing) {
    UserCenter::sharedInstance().logout();
    // Signing out cleared the badge itself; something set it again since.
    sys::Application::shared().setApplicationIconBadgeNumber(4);
    becomeActive();
    sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_NEW);
    loop().runUntilIdle();
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), -1);
    EXPECT_TRUE(service.requests("GET", GoddessManagerView::kUnreadPath).empty());
}

}  // namespace
