#include "platform/kits/ShareKit.h"

#include <gtest/gtest.h>

#include "platform/kits/WeChatKit.h"
#include "testing/SandboxTest.h"

namespace {

using sys::SharePlatform;
using sys::ShareState;

class ShareKitTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        kit().registerApp("share-key");
        kit().connectWeChat("wxabc");
    }
    static sys::ShareKit& kit() { return sys::ShareKit::shared(); }

    // Opens the share view; the reports it hears, as "<state>" or "<state> end".
    std::vector<std::string>& share(SharePlatform platform) {
        sys::ShareContent content;
        content.title = "title";
        kit().showShareView(
            platform, content, {},
            [this](SharePlatform, ShareState state, const std::string&, bool end) {
                reports_.push_back(std::to_string(static_cast<int>(state)) + (end ? " end" : ""));
            });
        return reports_;
    }

private:
    std::vector<std::string> reports_;
};

TEST_F(ShareKitTest, AShareStartsThenEndsOnceThroughWeChatsReturnURL) {
    EXPECT_EQ(sys::WeChatKit::shared().appId(), "wxabc") << "connecting registers WeChat";
    kit().connectWeChat("wxabc");
    EXPECT_EQ(kit().connections(),
              (std::vector<sys::ShareKit::Connection>{{SharePlatform::WeChatSession, "wxabc"},
                                                      {SharePlatform::WeChatTimeline, "wxabc"}}));
    const auto& reports = share(SharePlatform::WeChatSession);
    loop().runUntilIdle();
    EXPECT_TRUE(kit().isSharing());
    EXPECT_EQ(kit().shareRequests().back().content.title, "title");

    EXPECT_FALSE(kit().handleOpenURL("drapolix://x", "", {}, {}));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    EXPECT_EQ(reports, (std::vector<std::string>{"0", "1 end"}));
    EXPECT_FALSE(kit().isSharing());
    EXPECT_EQ(kit().offeredURLs().size(), 3u);

    share(SharePlatform::WeChatSession);
    kit().handleOpenURL("wxabc://share?ret=-2", "", {}, {});
    EXPECT_EQ(reports.back(), "3 end");
}

TEST_F(ShareKitTest, AnUnconnectedPlatformFailsAndANewShareCancelsTheOpenOne) {
    const auto& reports = share(SharePlatform::QZone);
    EXPECT_TRUE(reports.empty());
    loop().runUntilIdle();
    EXPECT_EQ(reports, (std::vector<std::string>{"2 end"}));

    share(SharePlatform::WeChatTimeline);
    share(SharePlatform::WeChatSession);
    loop().runUntilIdle();
    EXPECT_EQ(reports, (std::vector<std::string>{"2 end", "0", "3 end", "0"}));
}

TEST_F(ShareKitTest, AnAuthorisationIsRememberedUntilCancelled) {
    std::vector<ShareState> states;
    kit().authorize(
        SharePlatform::WeChatSession,
        [&](SharePlatform, ShareState state, const std::string&) { states.push_back(state); });
    kit().finishAuthorization(ShareState::Success);
    kit().finishAuthorization(ShareState::Fail);
    EXPECT_EQ(states, (std::vector<ShareState>{ShareState::Success}));
    EXPECT_TRUE(kit().hasAuthorized(SharePlatform::WeChatSession));
    kit().cancelAuthorization(SharePlatform::WeChatSession);
    EXPECT_FALSE(kit().hasAuthorized(SharePlatform::WeChatSession));
}

}  // namespace
