/*
 * Drives the share client through its shared instance, with the test playing both the app and the
 * platform's side. A request goes in through the app's calls, is ended by a finish call, a
 * returned URL or a newer share, and the handler's reports are compared in order. The fixture
 * registers the app and connects WeChat first, so the two WeChat platforms are ready to share
 * before a test begins. Share starts and refusals are checked after the run loop has turned, since
 * they are not expected inside the call that caused them.
 */
#include "platform/kits/ShareKit.h"

#include <gtest/gtest.h>

#include "platform/foundation/UnboundStep.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/ViewController.h"
#include "testing/SandboxTest.h"

namespace {

using sys::SharePlatform;
using sys::ShareState;

class ShareKitTest : public testing::SandboxTest {
protected:
    // The base fixture is set up before the kit is touched. The WeChat id given here matters
    // later: it is also the URL scheme that the tests' return addresses carry.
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
        // The handler keeps a pointer to the fixture, so a share left open must not report after
        // the fixture is gone. The platform argument is ignored, which means reports of successive
        // shares land in one list.
        kit().showShareView(
            platform, content, {},
            sys::unbound([this](SharePlatform, ShareState state, const std::string&, bool end) {
                // The enum's number is written out, so Begin gives "0", while a final Success
                // gives "1 end", Fail "2 end" and Cancel "3 end".
                reports_.push_back(std::to_string(static_cast<int>(state)) + (end ? " end" : ""));
            }));
        // Returned by reference, so a test that binds the result once goes on seeing reports that
        // arrive later, including those of further shares.
        return reports_;
    }

private:
    std::vector<std::string> reports_;
};

TEST_F(ShareKitTest, AShareStartsThenEndsOnceThroughWeChatsReturnURL) {
    EXPECT_EQ(sys::WeChatKit::shared().appId(), "wxabc") << "connecting registers WeChat";
    // Connecting the same id again must not add entries: the list stays at one for the session and
    // one for the timeline.
    kit().connectWeChat("wxabc");
    EXPECT_EQ(kit().connections(),
              (std::vector<sys::ShareKit::Connection>{{SharePlatform::WeChatSession, "wxabc"},
                                                      {SharePlatform::WeChatTimeline, "wxabc"}}));
    const auto& reports = share(SharePlatform::WeChatSession);
    loop().runUntilIdle();
    EXPECT_TRUE(kit().isSharing());
    EXPECT_EQ(kit().shareRequests().back().content.title, "title");

    // A URL with another scheme is refused and leaves the share open, but it still counts among
    // the offered URLs checked below.
    EXPECT_FALSE(kit().handleOpenURL("drapolix://x", "", {}, {}));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    // The same return again is still recognised as WeChat's, hence true, but the share has already
    // closed and the handler must not hear a second end.
    EXPECT_TRUE(kit().handleOpenURL("wxabc://share?ret=0", "com.tencent.xin", {}, {}));
    EXPECT_EQ(reports, (std::vector<std::string>{"0", "1 end"}));
    EXPECT_FALSE(kit().isSharing());
    // Three addresses were offered: the refused one and the accepted one twice.
    EXPECT_EQ(kit().offeredURLs().size(), 3u);

    share(SharePlatform::WeChatSession);
    kit().handleOpenURL("wxabc://share?ret=-2", "", {}, {});
    // A ret of -2 ends the share as Cancel, where 0 gave Success. The loop is not run in between,
    // so the end must reach the handler within handleOpenURL.
    EXPECT_EQ(reports.back(), "3 end");
}

TEST_F(ShareKitTest, AnUnconnectedPlatformFailsAndANewShareCancelsTheOpenOne) {
    const auto& reports = share(SharePlatform::QZone);
    // The refusal must wait for the run loop, so a caller never hears its handler before
    // showShareView has returned.
    EXPECT_TRUE(reports.empty());
    loop().runUntilIdle();
    // QZone was not connected by the fixture. The failure comes as a lone final report, with no
    // "0" before it, because the share never opened.
    EXPECT_EQ(reports, (std::vector<std::string>{"2 end"}));

    share(SharePlatform::WeChatTimeline);
    share(SharePlatform::WeChatSession);
    loop().runUntilIdle();
    // After the earlier failure, the timeline share starts ("0"), is cancelled by the session
    // share ("3 end"), and only then does the session share start ("0"). The old share's end must
    // come before the new one's start.
    EXPECT_EQ(reports, (std::vector<std::string>{"2 end", "0", "3 end", "0"}));
}

TEST_F(ShareKitTest, AnAuthorisationAndItsCredentialAreKeptUntilCancelled) {
    std::vector<ShareState> states;
    kit().authorize(SharePlatform::WeChatSession,
                    sys::unbound([&](SharePlatform, ShareState state, const std::string&) {
                        states.push_back(state);
                    }));
    // While the authorisation is still pending there is no credential to read.
    EXPECT_FALSE(kit().credential(SharePlatform::WeChatSession));
    sys::ShareCredential given;
    given.token = "t1";
    kit().finishAuthorization(ShareState::Success, {}, given);
    // The success already used up the pending request, so this failure must neither reach the
    // handler nor take away the stored credential.
    kit().finishAuthorization(ShareState::Fail);
    EXPECT_EQ(states, (std::vector<ShareState>{ShareState::Success}));
    EXPECT_TRUE(kit().hasAuthorized(SharePlatform::WeChatSession));
    const auto credential = kit().credential(SharePlatform::WeChatSession);
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->token, "t1");
    // The test left this flag at its default of false; the kit sets it when it keeps the
    // credential of a success.
    EXPECT_TRUE(credential->available);
    kit().cancelAuthorization(SharePlatform::WeChatSession);
    EXPECT_FALSE(kit().hasAuthorized(SharePlatform::WeChatSession));
    EXPECT_FALSE(kit().credential(SharePlatform::WeChatSession));
}

TEST_F(ShareKitTest, TheActionSheetSharesToThePlatformPickedInIt) {
    struct Watcher : sys::ShareViewDelegate {
        void viewOnWillDisplay(const std::shared_ptr<sys::ViewController>& screen,
                               SharePlatform platform) override {
            shown.push_back(screen->title() + "/" + std::to_string(static_cast<int>(platform)));
        }
        std::vector<std::string> shown;
    };
    // The options hold the delegate weakly, so this local pointer is what keeps the watcher alive
    // until the editor is shown.
    const auto watcher = std::make_shared<Watcher>();
    sys::ShareViewOptions options;
    options.viewDelegate = watcher;
    sys::ShareContent content;
    content.title = "title";
    const auto container = std::make_shared<sys::ViewController>();
    std::vector<std::string> reports;
    kit().showActionSheet(
        {container}, {SharePlatform::WeChatSession, SharePlatform::WeChatTimeline}, content, true,
        options,
        sys::unbound([&](SharePlatform platform, ShareState state, const std::string&, bool end) {
            reports.push_back(std::to_string(static_cast<int>(platform)) + ":" +
                              std::to_string(static_cast<int>(state)) + (end ? " end" : ""));
        }));
    ASSERT_EQ(kit().actionSheetRequests().size(), 1u);
    EXPECT_EQ(kit().actionSheetRequests()[0].phoneContainer, container);
    EXPECT_TRUE(kit().actionSheetRequests()[0].statusBarTips);
    // A refused pick leaves the sheet open; otherwise the valid pick below would fail too. The
    // delegate stays silent because no editor has been shown.
    EXPECT_FALSE(kit().pickInActionSheet(SharePlatform::SMS)) << "not in the sheet";
    EXPECT_TRUE(watcher->shown.empty());

    EXPECT_TRUE(kit().pickInActionSheet(SharePlatform::WeChatTimeline));
    // The screen handed to the delegate carries the content's title, and 23 is the timeline's
    // number. The delegate has heard it before the loop runs.
    EXPECT_EQ(watcher->shown, (std::vector<std::string>{"title/23"})) << "its editor shows";
    EXPECT_FALSE(kit().pickInActionSheet(SharePlatform::WeChatSession)) << "the sheet closed";
    loop().runUntilIdle();
    kit().finishShare(ShareState::Success);
    // Both reports name the platform picked, not the sheet's first one. Listing the platforms
    // reports nothing by itself, so the start appears only after the pick.
    EXPECT_EQ(reports, (std::vector<std::string>{"23:0", "23:1 end"}));
}

TEST_F(ShareKitTest, UserInfoAndFollowsAnswerOnceAndTheClientsHaveNames) {
    std::vector<std::string> answers;
    kit().getUserInfo(
        SharePlatform::SinaWeibo,
        sys::unbound([&](bool ok, const sys::ShareUser& user, const std::string& error) {
            answers.push_back((ok ? "ok " : "no ") + user.nickname + error);
        }));
    sys::ShareUser user;
    user.nickname = "微博用户";
    kit().finishUserInfo(true, user);
    // The fetch was already answered, so this second answer is dropped; if it got through, "no
    // again" would show up in the list.
    kit().finishUserInfo(false, {}, "again");
    kit().followUser(SharePlatform::SinaWeibo, 1, "drapolix",
                     sys::unbound([&](ShareState state, const std::string& error) {
                         answers.push_back(std::to_string(static_cast<int>(state)) + error);
                     }));
    kit().finishFollow(ShareState::Fail, "没有这个账号");
    // The user fetch gives "ok " plus the nickname and an empty error; the follow gives Fail's
    // number 2 directly followed by its message. Weibo was not connected by the fixture, and
    // neither request needs it to be.
    EXPECT_EQ(answers, (std::vector<std::string>{"ok 微博用户", "2没有这个账号"}));
    ASSERT_EQ(kit().followRequests().size(), 1u);
    EXPECT_EQ(kit().followRequests()[0].account, "drapolix");
    EXPECT_EQ(kit().followRequests()[0].fieldType, 1);

    EXPECT_EQ(sys::ShareKit::clientName(SharePlatform::WeChatTimeline), "微信朋友圈");
    EXPECT_TRUE(sys::ShareKit::clientIcon(SharePlatform::WeChatSession));
    // A platform without an icon gives a null image, which callers have to allow for.
    EXPECT_FALSE(sys::ShareKit::clientIcon(SharePlatform::Kaixin));
}

}  // namespace
