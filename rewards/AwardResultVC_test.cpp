/*
 * Signs a viewer in, pushes the detail screen of a made-up red packet and checks its labels, or
 * taps it and looks at what the navigator then has on top. The sender stays a man with id 1001
 * throughout, so differences between cases come from the viewer and the model's texts. Each test
 * signs in before the screen is built, because the amount line depends on who is looking.
 */
#include "rewards/AwardResultVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "rewards/AwardResultModel.h"
#include "shell/AppWindowTest.h"
#include "shell/QYWebVC.h"
#include "ui/QYAvatarView.h"

namespace {

class AwardResultVCTest : public AppWindowTest {
protected:
    // The model is set before the push, so it is there when the view loads. The push is not
    // animated and the loop is drained, so the screen can be read or tapped at once.
    std::shared_ptr<AwardResultVC> detail(const std::string& money, const std::string& point,
                                          const std::string& link, const std::string& msg) {
        auto model = std::make_shared<AwardResultModel>();
        model->user = std::make_shared<UserInfo>();
        model->user->setUserID("1001");
        model->user->setNickName("林默");
        model->user->setGender(1);
        model->money = money;
        model->point = point;
        model->pointUrl = link;
        model->payMessage = msg;
        model->alertMessage = "红包已领取，积分已存入你的账户";
        auto screen = sys::ViewController::make<AwardResultVC>();
        screen->setModel(std::move(model));
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    void tapOn(const sys::View& view) {
        tapAt(view.convertPoint({view.bounds().midX(), view.bounds().midY()}, nullptr));
    }
};

TEST_F(AwardResultVCTest, TheAmountLineAndThePointsButtonFollowTheViewersRole) {
    struct Case {
        std::int64_t gender;
        const char* money;
        const char* point;
        const char* link;
        const char* line;
        bool pointsButton;
    };
    const char* page = "http://127.0.0.1/show/points";
    // The last two cases leave out the viewer's own amount but keep the other one: the line must
    // stay empty, not fall back to it. The fourth also shows that the button hangs on role and
    // address, not on the points.
    for (const Case& c :
         {Case{1, "5.0", "50", page, "5.0 元", false}, Case{0, "5.0", "50", page, "50 积分", true},
          Case{0, "5.0", "50", "", "50 积分", false}, Case{0, "5.0", "", page, "", true},
          Case{1, "", "50", page, "", false}}) {
        SCOPED_TRACE(std::string(c.line) + " for gender " + std::to_string(c.gender));
        signIn(c.gender == 1 ? "1001" : "2001", "someone", c.gender);
        const auto screen = detail(c.money, c.point, c.link, "买杯奶茶");
        EXPECT_EQ(screen->moneyLabel()->text(), c.line);
        // An empty line has no first or last character to ask for a font. In "5.0 元" the 5 has
        // size 25 and the 元 size 10.
        if (*c.line) {
            const auto& text = *screen->moneyLabel()->attributedText();
            EXPECT_EQ(text.fontAt(0)->pointSize, AwardResultVC::kFigureFontSize);
            EXPECT_EQ(text.fontAt(text.length() - 1)->pointSize, AwardResultVC::kLineFontSize);
        }
        EXPECT_EQ(!screen->pointButton()->isHidden(), c.pointsButton);
        EXPECT_EQ(screen->nicknameLabel()->text(), "林默的红包");
        EXPECT_EQ(screen->msgLabel()->text(), "留言：买杯奶茶");
    }
    signIn("2001", "苏小暖", 0);
    EXPECT_EQ(detail("5.0", "50", "", "")->msgLabel()->text(), "") << "no message, no line";
}

TEST_F(AwardResultVCTest, APointsPageOfTheWebOpensFromTheButton) {
    signIn("2001", "苏小暖", 0);
    // The first has a scheme other than the web's, the second is a bare path without scheme or
    // host.
    for (const std::string link : {"javascript:alert(1)", "show/points"}) {
        const auto screen = detail("5.0", "50", link, "");
        tapOn(*screen->pointButton());
        EXPECT_EQ(navigator->topViewController(), screen) << link << " is no web page";
    }
    const auto screen = detail("5.0", "50", "http://127.0.0.1:1/show/points", "");
    tapOn(*screen->pointButton());
    clock().advance(1);  // the push's animation
    loop().runUntilIdle();
    const auto web = std::dynamic_pointer_cast<QYWebVC>(navigator->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->URL(), "http://127.0.0.1:1/show/points");
}

TEST_F(AwardResultVCTest, TheSendersAvatarOpensHisProfile) {
    signIn("2001", "苏小暖", 0);
    const auto screen = detail("5.0", "50", "", "");
    EXPECT_EQ(screen->senderAvatar()->borderWidth(), 5);
    tapOn(*screen->senderAvatar());
    clock().advance(1);
    loop().runUntilIdle();
    const auto profile = std::dynamic_pointer_cast<UserProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    // The viewer is 2001, so opening the viewer's own profile instead of the sender's would fail
    // here.
    EXPECT_EQ(profile->uid(), "1001");
}

}  // namespace
