#include "account/LoginVC.h"

#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "account/PhoneLoginVC.h"
#include "homes/GoddessHomeVC.h"
#include "homes/HomeOfMensVC.h"

namespace {

class LoginScreenTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
        login = std::dynamic_pointer_cast<LoginVC>(navigator()->viewControllers().front());
        ASSERT_TRUE(login);
    }

    bool shows(const std::shared_ptr<sys::View>& page) const {
        return page->superview() == login->view();
    }
    // Whether the page lies directly below the sign-in panel.
    bool belowPanel(const std::shared_ptr<sys::View>& page) const {
        const auto& views = login->view()->subviews();
        const auto panel = std::find(views.begin(), views.end(), login->loginView);
        return panel != views.begin() && *(panel - 1) == page;
    }

    std::shared_ptr<UserInfo> user(std::string_view json) {
        auto parsed = std::make_shared<UserInfo>();
        parsed->parseData(TNDataWrapper::dataWrapperWithObject(sys::Json::decode(json).value()));
        return parsed;
    }

    std::shared_ptr<LoginVC> login;
};

TEST_F(LoginScreenTest, IntroductionPlaysItsThreePagesOnTheClock) {
    EXPECT_TRUE(login->hideNavigationBar());
    EXPECT_TRUE(belowPanel(login->firstView));
    EXPECT_TRUE(login->avartView->isHidden());
    EXPECT_TRUE(login->secondTextView->isHidden());
    EXPECT_TRUE(login->wechatButton->isHidden()) << "no WeChat on this machine";
    EXPECT_EQ(login->firstTextView->alpha(), 1) << "fading in to 1 over the first second";

    clock().advance(2.99);
    EXPECT_FALSE(shows(login->secondView));
    clock().advance(0.02);
    EXPECT_TRUE(belowPanel(login->secondView)) << "page 2 at 3.0 s";
    EXPECT_FALSE(login->avartView->isHidden());
    EXPECT_FALSE(login->secondClothingView->isHidden());
    EXPECT_EQ(login->firstView->layer().anchorPoint, (sys::Point{0, 1}));

    clock().advance(1.48);
    EXPECT_TRUE(shows(login->firstView));
    clock().advance(0.03);
    EXPECT_FALSE(shows(login->firstView)) << "page 1 leaves at 4.5 s";
    EXPECT_TRUE(belowPanel(login->thirdView));
    EXPECT_EQ(login->jobView->frame().width(), 0) << "the card starts collapsed";
    EXPECT_EQ(login->thirdUpLineView->frame().height(), 0);

    clock().advance(0.5);
    EXPECT_FALSE(shows(login->secondView)) << "page 2 leaves at 5.0 s";
    EXPECT_EQ(login->loginView->backgroundColor(), sys::Color::clear());
    EXPECT_EQ(login->secondClothingView->alpha(), 0);
    EXPECT_FALSE(login->secondClothingView->isHidden()) << "only faded, never hidden";

    clock().advance(1.3);  // 6.3 s: the rows are back
    loop().runUntilIdle();
    EXPECT_GT(login->jobView->frame().width(), 0);
    EXPECT_EQ(login->thirdTextView->frame().width(), 0);
    clock().advance(1.05);  // 7.35 s: the closing text grows
    EXPECT_GT(login->thirdTextView->frame().width(), 0);
    clock().advance(1);
    EXPECT_GT(login->thirdTextArrowView->frame().height(), 0);
    EXPECT_EQ(login->secondTextView->alpha(), 0);
    EXPECT_TRUE(shows(login->thirdView));
}

TEST_F(LoginScreenTest, PhoneButtonOpensThePhoneLoginWithTheRoutingBlock) {
    const auto phone = login->loginView->findByText("手机号登录");
    ASSERT_TRUE(phone);
    std::static_pointer_cast<sys::Button>(phone)->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    const auto screen = std::dynamic_pointer_cast<PhoneLoginVC>(topScreen());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->loginCallBack());
}

TEST_F(LoginScreenTest, RoutingByOnboardingAndGender) {
    struct Case {
        const char* user;
        const char* screen;  // the root of the new stack, or the pushed screen
    };
    for (const Case& c : {
             Case{R"({"uid": "1", "sex": 1, "isFirst": "0"})", "HomeOfMensVC"},
             Case{R"({"uid": "2", "sex": 0, "isFirst": "0"})", "GoddessHomeVC"},
             Case{R"({"uid": "3", "sex": 2, "isFirst": "0"})", "GoddessHomeVC"},
             Case{R"({"uid": "4", "isFirst": "0"})", "GoddessHomeVC"},
         }) {
        const auto screen =
            std::dynamic_pointer_cast<LoginVC>(navigator()->viewControllers().front());
        ASSERT_TRUE(screen);
        const auto routed = user(c.user);
        UserCenter::sharedInstance().saveCurrentUser(routed);
        screen->routingBlock()(true, false, std::nullopt, routed);
        settle();
        EXPECT_EQ(navigator()->viewControllers().front()->className(), c.screen) << c.user;
        UserCenter::sharedInstance().logout();  // the login screen again
        settle();
    }
}

TEST_F(LoginScreenTest, FailedLoginShowsItsMessageAndStays) {
    login->routingBlock()(false, false, "登录失败，请检查网络", nullptr);
    EXPECT_EQ(toasts(), std::vector<std::string>{"登录失败，请检查网络"});
    EXPECT_EQ(topScreen(), login);
}

}  // namespace
