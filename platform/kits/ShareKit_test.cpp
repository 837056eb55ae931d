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
        kit().connectWeChat(SharePlatform::WeChatSession, "wxabc", "secret");
    }
    static sys::ShareKit& kit() { return sys::ShareKit::shared(); }

    // Shares to the platform; the states it was told, in order.
    std::vector<ShareState>& share(SharePlatform platform) {
        kit().share(platform, {"text", nullptr, "http://i/1.png", "http://l/1", "title"},
                    [this](SharePlatform, ShareState state, const std::string&) {
                        states_.push_back(state);
                    });
        return states_;
    }

private:
    std::vector<ShareState> states_;
};

TEST_F(ShareKitTest, AShareEndsOnceThroughWeChatsReturnURL) {
    EXPECT_EQ(sys::WeChatKit::shared().appId(), "wxabc") << "connecting registers WeChat";
    const auto& states = share(SharePlatform::WeChatSession);
    EXPECT_TRUE(kit().isSharing());
    EXPECT_EQ(kit().shareRequests().back().content.title, "title");

    EXPECT_FALSE(kit().handleOpenURL("drapolix://x", "", {}, {}));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    EXPECT_EQ(states, (std::vector<ShareState>{ShareState::Success}));
    EXPECT_FALSE(kit().isSharing());
    EXPECT_EQ(kit().offeredURLs().size(), 3u);

    share(SharePlatform::WeChatSession);
    kit().handleOpenURL("wxabc://share?ret=-2", "", {}, {});
    EXPECT_EQ(states.back(), ShareState::Cancel);
}

TEST_F(ShareKitTest, AnUnconnectedPlatformFailsOnTheRunLoop) {
    const auto& states = share(SharePlatform::QZone);
    EXPECT_TRUE(states.empty());
    loop().runUntilIdle();
    EXPECT_EQ(states, (std::vector<ShareState>{ShareState::Fail}));
}

}  // namespace
