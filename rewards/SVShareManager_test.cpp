/*
 * Drives the share manager, at times through the SVShare facade, with the test playing the kit's
 * part. A test connects platforms, starts a share, authorisation, lookup or follow, ends it with a
 * report such as finishShare, and compares what reached the callback. Results are mostly flattened
 * to type/state/text, so "23/2/network down" is type 23, state 2 and its error; state 1 goes with
 * success, 2 with failure, 3 with cancelling. Manager and kit are shared instances, so the
 * expected lists hold only if a test starts with no platform left connected by another.
 */
#include "rewards/SVShareManager.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"
#include "rewards/SVShare.h"
#include "testing/SandboxTest.h"

namespace {

using sys::ShareState;

class SVShareManagerTest : public testing::SandboxTest {
protected:
    static sys::ShareKit& kit() { return sys::ShareKit::shared(); }
    static SVShareManager& manager() { return SVShareManager::sharedInstance(); }
};

// One WeChat connect yields two entries, 22 and then 23, but the app id is answered for 23 alone.
// The nullopt checks tell a value that was never stored from one stored empty.
TEST_F(SVShareManagerTest, StartUpRegistersTheKitAndConnectsWeChatOnce) {
    SVShare::sharedInstance().initialize();
    SVShare::sharedInstance().connectWeChatWithAppId("wx0123456789abcdef");
    EXPECT_TRUE(kit().isRegistered());
    EXPECT_TRUE(kit().singleSignOnEnabled());
    EXPECT_EQ(manager().getConnectedShareTypeArray(), (std::vector<SVShareType>{22, 23}));
    EXPECT_EQ(manager().getAppIdWithType(23), "wx0123456789abcdef");
    EXPECT_EQ(manager().getAppIdWithType(22), std::nullopt);
    EXPECT_EQ(manager().getAppKeyWithType(23), std::nullopt);

    // The second connectMail adds nothing: the list grows from {22, 23} to {22, 23, 18}, and 1
    // follows. It holds no duplicates and keeps the order of connecting.
    manager().connectMail();
    manager().connectMail();
    manager().connectSinaWeibo("key", "secret", "http://r");
    EXPECT_EQ(manager().getConnectedShareTypeArray(), (std::vector<SVShareType>{22, 23, 18, 1}));
    EXPECT_EQ(manager().getAppSecretWithType(1), "secret");
    EXPECT_EQ(manager().ssSinaAppKey(), "key");
}

TEST_F(SVShareManagerTest, ThePictureBehindAnAddressWinsOverAnImage) {
    const auto image = sys::Image::blank({10, 10});
    // A nullopt expectedUrl means the content carries no address at all, which is not the same as
    // an empty one.
    struct Case {
        const char* what;
        sys::ImagePtr image;
        std::optional<std::string> url;
        std::optional<std::string> expectedUrl;
        bool expectsImage;
    };
    // Presence decides, not length: with an image given, "" still yields the url "" and no image,
    // while nullopt lets the image through. A caller without an address must pass nullopt, or its
    // image is dropped.
    for (const Case& c : {Case{"both", image, "http://p/1.png", "http://p/1.png", false},
                          Case{"an empty address", image, "", "", false},
                          Case{"the image alone", image, std::nullopt, std::nullopt, true},
                          Case{"neither", nullptr, std::nullopt, std::nullopt, false}}) {
        SCOPED_TRACE(c.what);
        const auto content = SVShareManager::shareContent("text", c.image, c.url, "http://l", "T");
        EXPECT_EQ(content.picture.url, c.expectedUrl);
        EXPECT_EQ(content.picture.image != nullptr, c.expectsImage);
        // Asserted rather than expected, because the next lines dereference qzone.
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
    // The caller's title was "T", yet the options carry their own fixed one.
    EXPECT_EQ(kit().shareRequests().back().options.title, "分享");
    // Neither report may reach the block: the first is a failure but not final, the second is
    // final but says Begin, which is none of the three end states. So three shares give two
    // results.
    kit().report(ShareState::Fail, "not yet", false);
    kit().report(ShareState::Begin, {}, true);
    share();
    kit().report(ShareState::Fail, "network down");
    share();
    kit().report(ShareState::Cancel);
    // Run before the results are read, so that a callback still waiting on the loop is counted.
    loop().runUntilIdle();
    EXPECT_EQ(results, (std::vector<std::string>{"23/2/network down", "23/3/"}));

    manager().shareWithType(22, "t", nullptr, std::nullopt, "", "", nullptr);
    kit().finishShare(ShareState::Success);
    EXPECT_FALSE(kit().isSharing()) << "a share without a block ends quietly";
}

// Every share passes through here, so no screen can forget: a result that comes after the
// session the share began under has ended (a logout, another person's sign-in) reaches nobody.
TEST_F(SVShareManagerTest, AShareResultReachesOnlyTheSessionThatShared) {
    manager().connectWeChatWithAppId("wxabc");
    // ASSERT_TRUE returns from this lambda only: a failed sign-in marks the test failed, but the
    // test body goes on.
    const auto signIn = [](const std::string& uid) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        user->setAccessToken("t-" + uid);
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    };
    // Both routes to a share must obey the rule: the direct one, and the sheet, where the platform
    // is known only after a pick.
    for (const bool fromTheSheet : {false, true}) {
        for (const auto& session : accounttest::sessionCases([&] { signIn("8"); })) {
            SCOPED_TRACE(std::string(session.name) + (fromTheSheet ? ", sheet" : ", one platform"));
            // Starts each case from a fresh session of user 7, whatever the case before left
            // behind, such as user 8 signed in.
            UserCenter::sharedInstance().logout();
            signIn("7");
            int results = 0;
            const auto counted = [&](SVShareType, std::int64_t, const std::string&) { ++results; };
            if (fromTheSheet) {
                manager().shareText("t", nullptr, "http://l", "T", counted);
                ASSERT_TRUE(kit().pickInActionSheet(sys::SharePlatform::WeChatTimeline));
            } else {
                manager().shareWithType(23, "t", nullptr, "http://p", "http://l", "T", counted);
            }
            // Must stand between the start of the share and its end: the session is bound when the
            // share begins, and the change has to happen before the kit reports success.
            session.meanwhile();
            kit().finishShare(ShareState::Success);
            // Matters most where 0 is expected: without it a result still queued would go unseen
            // and the case would pass wrongly.
            loop().runUntilIdle();
            EXPECT_EQ(results, session.stands ? 1 : 0);
        }
    }
}

// Type 1 is not connected here, so the refusal comes from the manager as state 2 with the
// kNotConfigured text. The loop is not run before the check, so the block must be called before
// authWithType returns.
TEST_F(SVShareManagerTest, AuthorisingAnUnconnectedPlatformFailsAtOnce) {
    std::vector<std::string> results;
    manager().authWithType(1, [&](SVShareType type, std::int64_t state, const std::string& e) {
        results.push_back(std::to_string(type) + "/" + std::to_string(state) + "/" + e);
    });
    EXPECT_EQ(results, (std::vector<std::string>{"1/2/未配置第三方平台参数"}));
}

TEST_F(SVShareManagerTest, TheActionSheetListsTheConnectedPlatformsAndReportsThePick) {
    SVShare& share = SVShare::sharedInstance();
    share.connectWeChatWithAppId("wxabc");
    share.connectMail();
    std::vector<std::string> results;
    const auto record = [&](SVShareType type, std::int64_t state, const std::string& e) {
        results.push_back(std::to_string(type) + "/" + std::to_string(state) + "/" + e);
    };
    const auto image = sys::Image::blank({10, 10});
    const auto screen = std::make_shared<sys::ViewController>();

    // The three overloads in turn: no controller, a controller, and an image address with a null
    // controller. The requests they leave are compared below by index, so their order matters.
    share.shareText("text", image, "http://l", "T", record);
    share.shareText("text", image, "http://l", "T", screen, record);
    share.shareText("text", image, "", "http://l", "T", nullptr, record);
    const auto sheets = kit().actionSheetRequests();
    // Stops the test here if a sheet is missing, since the lines below index up to 2.
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].platforms,
              (std::vector<sys::SharePlatform>{sys::SharePlatform::WeChatSession,
                                               sys::SharePlatform::WeChatTimeline,
                                               sys::SharePlatform::Mail}));
    EXPECT_TRUE(sheets[0].statusBarTips);
    EXPECT_EQ(sheets[0].phoneContainer, nullptr);
    EXPECT_EQ(sheets[1].phoneContainer, screen) << "the kit's screens go over his";
    EXPECT_TRUE(sheets[1].content.picture.image) << "no address: the image";
    EXPECT_EQ(sheets[2].content.picture.url, "") << "an empty address still wins";
    EXPECT_EQ(sheets[2].content.url, "http://l");
    EXPECT_EQ(sheets[2].options.title, "分享");

    // The pick answers the third sheet, the one still open. The first two were closed by their
    // successors and reported as "22/3/" although nobody picked a platform; the pick then ends as
    // "18/1/", Mail with success.
    ASSERT_TRUE(kit().pickInActionSheet(sys::SharePlatform::Mail));
    loop().runUntilIdle();
    kit().finishShare(ShareState::Success);
    EXPECT_EQ(results, (std::vector<std::string>{"22/3/", "22/3/", "18/1/"}))
        << "each new sheet cancelled the open one; the pick's end is the last";
}

TEST_F(SVShareManagerTest, TheBlockSetForTheKitsScreensHearsEachOneAboutToShow) {
    SVShare& share = SVShare::sharedInstance();
    share.connectWeChatWithAppId("wxabc");
    // Shared before a block is set: it must work without one, and its screen must not turn up in
    // the list later.
    share.shareWithType(23, "t", nullptr, "http://p", "http://l", "T", nullptr);
    std::vector<std::string> shown;
    share.setBlockViewControllerWillShow([&](const std::shared_ptr<sys::ViewController>& screen) {
        shown.push_back(screen ? screen->title() : "none");
    });
    share.shareWithType(23, "t", nullptr, "http://p", "http://l", "小红书穿搭", nullptr);
    // Opening the sheet and picking from it add one entry together, not two.
    share.shareText("t", nullptr, "http://l", "另一个", nullptr);
    kit().pickInActionSheet(sys::SharePlatform::WeChatSession);
    EXPECT_EQ(shown, (std::vector<std::string>{"小红书穿搭", "另一个"}));
}

TEST_F(SVShareManagerTest, UserInfoCredentialsFollowingAndTheClientsGoThroughTheKit) {
    SVShare& share = SVShare::sharedInstance();
    share.connectSinaWeibo("key", "secret", "http://r");
    std::vector<std::string> answers;
    // Reads user without a null check, so a failed lookup must still hand over a user object. The
    // second answer, "1//2/token expired", shows it with an empty nickname.
    const auto userBlock = [&](SVShareType type, const std::shared_ptr<SVShareUserInfo>& user,
                               std::int64_t state, const std::string& e) {
        answers.push_back(std::to_string(type) + "/" + user->nickname() + "/" +
                          std::to_string(state) + "/" + e);
    };
    share.getUserInfoWithType(1, userBlock);
    sys::ShareUser user;
    user.nickname = "微博用户";
    user.followerCount = 12;
    kit().finishUserInfo(true, user);
    share.getUserInfoWithType(1, userBlock);
    kit().finishUserInfo(false, {}, "token expired");

    // The credential object exists even before authorising; available() tells whether it can be
    // used, so callers need not expect null.
    EXPECT_FALSE(share.getCredentialInfo(1)->available()) << "never authorised";
    // Authorising without a block must still store the credential, which the next reads find.
    share.authWithType(1, nullptr);
    sys::ShareCredential credential;
    credential.token = "tok";
    kit().finishAuthorization(ShareState::Success, {}, credential);
    EXPECT_EQ(share.getCredentialInfo(1)->token(), "tok");
    EXPECT_TRUE(share.getCredentialInfo(1)->available());

    const auto followBlock = [&](SVShareType type, bool followed, const std::string& e) {
        answers.push_back(std::to_string(type) + (followed ? "/followed/" : "/not/") + e);
    };
    // Three follows but two answers: the one ended with Begin reports nothing, as with shares.
    // Success gives followed, Fail gives not followed with the kit's text.
    share.followUserWithType(1, "drapolix", followBlock);
    kit().finishFollow(ShareState::Begin);
    share.followUserWithType(1, "drapolix", followBlock);
    kit().finishFollow(ShareState::Success);
    share.followUserWithType(1, "nobody", followBlock);
    kit().finishFollow(ShareState::Fail, "没有这个账号");
    EXPECT_EQ(answers, (std::vector<std::string>{"1/微博用户/1/", "1//2/token expired",
                                                 "1/followed/", "1/not/没有这个账号"}));
    EXPECT_EQ(kit().followRequests().back().fieldType, 1) << "the account by its name";

    EXPECT_EQ(share.getClientNameWithType(22), "微信好友");
    EXPECT_EQ(share.getClientIconWithType(23), sys::Image::named("share_moments"));
}

}  // namespace
