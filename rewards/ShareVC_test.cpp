/*
 * Opens the screen by its registered name with a signed-in user and a fake service as the API
 * host. One test checks which values the service's reply overrides and which stay built in. The
 * other holds the reply back, shares from the built-in invitation, then releases the reply and
 * shares again. Outgoing shares are read from ShareKit and logged events from Analytics.
 */
#include "rewards/ShareVC.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/ShareKit.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "rewards/SVShare.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

// The path as the fake service sees it, with a leading slash that ShareVC::kConfigPath does not
// have.
constexpr const char* kConfigPath = "/api/config/index";

class ShareVCTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Must come before a screen opens: the built-in link is made from this host, and the
        // request has to reach the fake service.
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        // Each value shows up somewhere in the checks: the id in the link, the nickname in the
        // text, the avatar as the picture and the token in the request.
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("1001"));
        user->setNickName(std::string("阿杰"));
        user->setAvatarUrl(std::string("http://p/a.png"));
        user->setAccessToken(std::string("0123456789abcdef0123456789abcdef"));
        UserCenter::sharedInstance().saveCurrentUser(user);
        SVShare::sharedInstance().initialize();
    }

    // The screen, opened the way the side panels open it, with its request answered.
    std::shared_ptr<ShareVC> open() {
        auto screen = std::dynamic_pointer_cast<ShareVC>(sys::ClassRegistry::create("ShareVC"));
        EXPECT_TRUE(screen);
        // ASSERT macros cannot be used in a function that returns a value, and EXPECT does not
        // stop it, so a failed creation leaves here by hand.
        if (!screen) return nullptr;
        window->setRootViewController(std::make_shared<sys::NavigationController>(screen));
        return screen;
    }
    // Runs until the screen's request has had its answer.
    bool answered() {
        return loop().runUntil([&] {
            // The activity indicator is also off before a request starts, so its being off counts
            // only once a request has arrived.
            return !service.requests("GET", kConfigPath).empty() &&
                   !sys::Application::shared().isNetworkActivityIndicatorVisible();
        });
    }
    std::string builtInLink() const { return service.baseUrl() + "/show/ad/invite?uid=1001"; }

    testing::FakeService service;
    std::shared_ptr<sys::Window> window;
};

TEST_F(ShareVCTest, EachValueTheServiceLeavesOutComesFromTheBuiltInInvitation) {
    struct Case {
        std::string reply;
        std::vector<std::string> expected;  // title, text, link, picture
    };
    const std::string builtInText = "来自 阿杰 的邀请";
    // In turn: an empty reply, a partial one whose link is a number and reads as "12345", a full
    // one, and an error without data, which ends like the empty one.
    const Case cases[] = {
        {R"({"errCode":200,"data":{}})",
         {ShareVC::kTitle, builtInText, builtInLink(), "http://p/a.png"}},
        {R"({"errCode":200,"data":{"invite":"一起来","share_url":12345}})",
         {"一起来", builtInText, "12345", "http://p/a.png"}},
        {R"({"errCode":200,"data":{"invite":"T","share_msg":"M","share_url":"U","share_img":"I"}})",
         {"T", "M", "U", "I"}},
        {R"({"errCode":500,"errMsg":"出错了"})",
         {ShareVC::kTitle, builtInText, builtInLink(), "http://p/a.png"}},
    };
    // Each case opens a new screen, so no value carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        service.reply("GET", kConfigPath, c.reply);
        const auto screen = open();
        ASSERT_TRUE(answered());
        EXPECT_EQ((std::vector<std::string>{screen->share_title(), screen->share_content(),
                                            screen->share_url(), screen->share_img()}),
                  c.expected);
    }
    EXPECT_EQ(service.lastRequest().queryValue("token"), "0123456789abcdef0123456789abcdef");
}

TEST_F(ShareVCTest, ARowTappedBeforeTheTextsArriveSharesTheBuiltInInvitation) {
    // The hold is set before the screen opens, so the request goes out but its answer waits for
    // release below.
    service.hold("GET", kConfigPath);
    service.reply("GET", kConfigPath, R"({"errCode":200,"data":{"invite":"T"}})");
    const auto screen = open();
    ASSERT_EQ(screen->numberOfRowsInSection(*screen->tableView(), 0), 2);
    EXPECT_EQ(screen->title(), "分享");

    // The reply is still held, so this share can only carry the built-in values, although the
    // prepared reply has a title.
    screen->didSelectRowAtIndexPath(*screen->tableView(), sys::IndexPath::forRow(1, 0));
    auto request = sys::ShareKit::shared().shareRequests().back();
    EXPECT_EQ(request.platform, sys::SharePlatform::WeChatTimeline);
    EXPECT_EQ(request.content.title, ShareVC::kTitle);
    EXPECT_EQ(request.content.content, "来自 阿杰 的邀请");
    EXPECT_EQ(request.content.url, builtInLink());
    EXPECT_EQ(request.content.picture.url, "http://p/a.png");

    sys::ShareKit::shared().finishShare(sys::ShareState::Success);
    const auto hud = screen->view()->findFirst<sys::ProgressHUD>();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), ShareVC::kInvitedText);
    // A copy, so its size still stands for the count before the cancelled share. The first event
    // is the opening of the screen, the last the finished share.
    const auto events = sys::Analytics::shared().events();
    EXPECT_EQ(events.front().id, ShareVC::kOpenEvent);
    EXPECT_EQ(events.back().id, ShareVC::kSharedEvent);

    // A cancelled share says nothing.
    service.release("GET", kConfigPath);
    // Waiting for the title to become "T" shows that the released reply has replaced the built-in
    // one.
    ASSERT_TRUE(loop().runUntil([&] { return screen->share_title() == "T"; }));
    // Row 0 takes the other branch, to a friend. Ending this share as cancelled must add no event
    // to those counted above.
    screen->didSelectRowAtIndexPath(*screen->tableView(), sys::IndexPath::forRow(0, 0));
    EXPECT_EQ(sys::ShareKit::shared().shareRequests().back().platform,
              sys::SharePlatform::WeChatSession);
    sys::ShareKit::shared().finishShare(sys::ShareState::Cancel);
    EXPECT_EQ(sys::Analytics::shared().events().size(), events.size());
}

}  // namespace
