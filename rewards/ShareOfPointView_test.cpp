/*
 * Shows the panel in a window, taps its share button and ends the share by hand through ShareKit,
 * so each outcome can be checked on its own. Reports are collected as text such as "23 yes", next
 * to the toasts and to whether the panel is still attached. The second test changes the session
 * between the tap and the end of the share.
 */
#include "rewards/ShareOfPointView.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/kits/ShareKit.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "rewards/SVShare.h"
#include "testing/SandboxTest.h"
#include "ui/TNListScreenTestFixture.h"

namespace {

class ShareOfPointViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        SVShare::sharedInstance().initialize();
    }

    std::shared_ptr<ShareOfPointView> shown() {
        // The model gets no image address, which the check of the outgoing picture relies on.
        ShareModel model;
        model.setTitle("她的九宫格");
        model.setContent("女神推荐");
        model.setLinkUrl("http://l/7");
        auto panel = ShareOfPointView::create(
            model, "7", "分享得积分", "分享到朋友圈可得 5 积分",
            [this](std::int64_t type, bool success) {
                reports.push_back(std::to_string(type) + (success ? " yes" : " no"));
            });
        panel->shareViewShow(true);
        return panel;
    }

    std::shared_ptr<sys::Window> window;
    std::vector<std::string> reports;
};

TEST_F(ShareOfPointViewTest, OnlyASuccessfulShareToMomentsReportsAndCloses) {
    struct Case {
        sys::ShareState state;
        std::vector<std::string> reports;
        bool stays;
        std::vector<std::string> toasts;
    };
    // Cancel and failure both keep the panel and report nothing; they differ only in the toast.
    for (const Case& c : {Case{sys::ShareState::Cancel, {}, true, {}},
                          Case{sys::ShareState::Fail, {}, true, {"分享失败，请重试"}},
                          Case{sys::ShareState::Success, {"23 yes"}, false, {}}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        reports.clear();
        const auto panel = shown();
        EXPECT_FALSE(panel->isHidden());
        EXPECT_EQ(panel->titleLabel()->text(), "分享得积分");
        panel->onClickedShare();
        // The latest request is the one of this case, as the loop shares once in each turn.
        const auto request = sys::ShareKit::shared().shareRequests().back();
        EXPECT_EQ(request.platform, sys::SharePlatform::WeChatTimeline);
        EXPECT_EQ(request.content.title, "她的九宫格");
        EXPECT_EQ(request.content.url, "http://l/7");
        EXPECT_EQ(request.content.picture.url, "") << "a missing picture goes out as \"\"";
        sys::ShareKit::shared().finishShare(c.state);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(panel->superview() != nullptr, c.stays);
        EXPECT_EQ(listtest::toastTexts(*window), c.toasts);
        // After a success the panel is already detached, so this also covers closing it a second
        // time.
        panel->shareViewShow(false);
        EXPECT_EQ(reports, c.reports) << "closing never reports";
        // Empties the window, so that panels and toasts of one case are not counted in the next.
        for (const auto& view : window->subviews()) view->removeFromSuperview();
    }
}

// A share that ends after its session did reports nothing: the points would go to whoever is
// signed in then.
TEST_F(ShareOfPointViewTest, AShareEndingAfterItsSessionReportsNothing) {
    const auto signIn = [](const char* uid) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string(uid));
        UserCenter::sharedInstance().saveCurrentUser(user);
    };
    for (const accounttest::SessionCase& c : accounttest::sessionCases([&] { signIn("2002"); })) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left another user signed in, so each begins with a new session
        // of 2001.
        UserCenter::sharedInstance().logout();
        signIn("2001");
        reports.clear();
        const auto panel = shown();
        // The order matters: the tap ties the result to the session of that moment, the session
        // then changes or stands, and only after that does the share succeed.
        panel->onClickedShare();
        c.meanwhile();
        sys::ShareKit::shared().finishShare(sys::ShareState::Success);
        EXPECT_EQ(reports.size(), c.stands ? 1u : 0u);
        // A dropped result does not close the panel either, so it stays attached exactly when the
        // session did not stand.
        EXPECT_EQ(panel->superview() != nullptr, !c.stands);
        for (const auto& view : window->subviews()) view->removeFromSuperview();
    }
    UserCenter::sharedInstance().logout();
}

}  // namespace
