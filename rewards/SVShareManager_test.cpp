#include "rewards/SVShareManager.h"

#include <gtest/gtest.h>

#include "platform/uikit/Image.h"
#include "rewards/SVShare.h"
#include "testing/SandboxTest.h"

namespace {

using sys::ShareState;

class SVShareManagerTest : public testing::SandboxTest {
protected:
    static sys::ShareKit& kit() { return sys::ShareKit::shared(); }
    static SVShareManager& manager() { return SVShareManager::sharedInstance(); }
};

TEST_F(SVShareManagerTest, StartUpRegistersTheKitAndConnectsWeChatOnce) {
    SVShare::sharedInstance().initialize();
    SVShare::sharedInstance().connectWeChatWithAppId("wx0123456789abcdef");
    EXPECT_TRUE(kit().isRegistered());
    EXPECT_TRUE(kit().singleSignOnEnabled());
    EXPECT_EQ(manager().getConnectedShareTypeArray(), (std::vector<SVShareType>{22, 23}));
    EXPECT_EQ(manager().getAppIdWithType(23), "wx0123456789abcdef");
    EXPECT_EQ(manager().getAppIdWithType(22), std::nullopt);
    EXPECT_EQ(manager().getAppKeyWithType(23), std::nullopt);

    manager().connectMail();
    manager().connectMail();
    manager().connectSinaWeibo("key", "secret", "http://r");
    EXPECT_EQ(manager().getConnectedShareTypeArray(), (std::vector<SVShareType>{22, 23, 18, 1}));
    EXPECT_EQ(manager().getAppSecretWithType(1), "secret");
    EXPECT_EQ(manager().ssSinaAppKey(), "key");
}

TEST_F(SVShareManagerTest, ThePictureBehindAnAddressWinsOverAnImage) {
    const auto image = sys::Image::blank({10, 10});
    struct Case {
        const char* what;
        sys::ImagePtr image;
        std::optional<std::string> url;
        std::optional<std::string> expectedUrl;
        bool expectsImage;
    };
    for (const Case& c : {Case{"both", image, "http://p/1.png", "http://p/1.png", false},
                          Case{"an empty address", image, "", "", false},
                          Case{"the image alone", image, std::nullopt, std::nullopt, true},
                          Case{"neither", nullptr, std::nullopt, std::nullopt, false}}) {
        SCOPED_TRACE(c.what);
        const auto content = SVShareManager::shareContent("text", c.image, c.url, "http://l", "T");
        EXPECT_EQ(content.picture.url, c.expectedUrl);
        EXPECT_EQ(content.picture.image != nullptr, c.expectsImage);
        ASSERT_TRUE(content.qzone);
        EXPECT_EQ(content.qzone->summary, "text");
        EXPECT_EQ(content.qzone->picture.url, c.expectedUrl);
    }
    const auto content = SVShareManager::shareContent("text", nullptr, "", "http://l", "T");
    EXPECT_EQ(content.description, "text");
    EXPECT_EQ(content.mediaType, 2);
}

TEST_F(SVShareManagerTest, OnlyAFinalReportOfOneTwoOrThreeReachesTheCaller) {
    manager().connectWeChatWithAppId("wxabc");
    std::vector<std::string> results;
    const auto share = [&] {
        manager().shareWithType(
            23, "t", nullptr, "http://p", "http://l", "T",
            [&](SVShareType type, std::int64_t state, const std::string& e) {
                results.push_back(std::to_string(type) + "/" + std::to_string(state) + "/" + e);
            });
    };
    share();
    EXPECT_EQ(kit().shareRequests().back().options.title, "分享");
    kit().report(ShareState::Fail, "not yet", false);
    kit().report(ShareState::Begin, {}, true);
    share();
    kit().report(ShareState::Fail, "network down");
    share();
    kit().report(ShareState::Cancel);
    loop().runUntilIdle();
    EXPECT_EQ(results, (std::vector<std::string>{"23/2/network down", "23/3/"}));

    manager().shareWithType(22, "t", nullptr, std::nullopt, "", "", nullptr);
    kit().finishShare(ShareState::Success);
    EXPECT_FALSE(kit().isSharing()) << "a share without a block ends quietly";
}

TEST_F(SVShareManagerTest, AuthorisingAnUnconnectedPlatformFailsAtOnce) {
    std::vector<std::string> results;
    manager().authWithType(1, [&](SVShareType type, std::int64_t state, const std::string& e) {
        results.push_back(std::to_string(type) + "/" + std::to_string(state) + "/" + e);
    });
    EXPECT_EQ(results, (std::vector<std::string>{"1/2/未配置第三方平台参数"}));
}

}  // namespace
