#include "chat/LianxuPushManger.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMStore.h"
#include "shell/ShellTestFixture.h"
#include "testing/SandboxTest.h"

namespace {

class LianxuPushMangerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    }

    static sys::IMClient& im() { return sys::IMClient::shared(); }
    static sys::IMHub& hub() { return sys::IMHub::shared(); }
    static LianxuPushManger& glue() { return LianxuPushManger::sharedInstance(); }

    static UserInfo userWithID(std::string id) {
        UserInfo user;
        user.setUserID(std::move(id));
        return user;
    }

    int& loginSuccessCount() {
        sys::NotificationCenter::defaultCenter().addObserver(
            &successes_, NOTI_LIANXU_LOGINSUCCESS,
            [this](const sys::Notification&) { ++successes_; });
        return successes_;
    }

    static const std::vector<std::string>& dataLoads() {
        static const std::vector<std::string> loads{"migrateLocalData()", "loadLocalData()",
                                                    "loadAllConversationsFromDatabase(true)"};
        return loads;
    }

private:
    int successes_ = 0;
};

TEST_F(LianxuPushMangerTest, ChatIdIsTheMiddleOfTheMd5) {
    EXPECT_EQ(LianxuPushManger::chatIDForUserID("abc"), "3cd24fb0d6963f7d");
    EXPECT_EQ(LianxuPushManger::chatIDForUserID("42"), "3f027327d8461063");
    EXPECT_EQ(LianxuPushManger::chatIDForUserID(""), "");
}

TEST_F(LianxuPushMangerTest, LogsInWithTheDerivedNameAndPassword) {
    glue().loginTavimore(userWithID("abc"));
    EXPECT_EQ(hub().loginRequests(),
              (std::vector<sys::IMHub::LoginRequest>{{"3cd24fb0d6963f7d", "415f71775a3d2735"}}));
}

TEST_F(LianxuPushMangerTest, WithoutASaltNoLoginIsTriedAndTheLogSaysWhy) {
    sys::Config::shared().setForTesting("im_password_salt", "");
    sys::Log::Capture log;
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_TRUE(hub().loginRequests().empty());
    EXPECT_TRUE(im().requests().empty());
    EXPECT_TRUE(log.contains("im_password_salt is empty"));
}

TEST_F(LianxuPushMangerTest, UserWithoutIdDoesNothing) {
    const int& successes = loginSuccessCount();
    glue().loginTavimore(UserInfo());
    glue().loginTavimore(userWithID(""));
    loop().runUntilIdle();
    EXPECT_TRUE(im().requests().empty());
    EXPECT_EQ(successes, 0);
}

TEST_F(LianxuPushMangerTest, SuccessLoadsTheDataThenAnnouncesTheLoginOnTheMainLoop) {
    const int& successes = loginSuccessCount();
    glue().loginTavimore(userWithID("abc"));
    EXPECT_EQ(successes, 0) << "the service answers on a later turn of the loop";
    loop().runUntilIdle();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(im().isLoggedIn());
    std::vector<std::string> expected{"login(3cd24fb0d6963f7d)"};
    expected.insert(expected.end(), dataLoads().begin(), dataLoads().end());
    EXPECT_EQ(im().requests(), expected);
}

TEST_F(LianxuPushMangerTest, FailureLoadsTheDataOnly) {
    const int& successes = loginSuccessCount();
    hub().setRefusesLogins(true);
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_FALSE(im().isLoggedIn());
    EXPECT_EQ(successes, 0);
    std::vector<std::string> expected{"login(3cd24fb0d6963f7d)"};
    expected.insert(expected.end(), dataLoads().begin(), dataLoads().end());
    EXPECT_EQ(im().requests(), expected);
}

TEST_F(LianxuPushMangerTest, FailedMigrationSkipsTheLocalDataButLoadsConversations) {
    // The account's store was written by a newer client.
    sys::IMStore(sandbox() / "Library/IMStore/3cd24fb0d6963f7d").setSchemaVersionForTesting(9);
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_EQ(im().requests(),
              (std::vector<std::string>{"login(3cd24fb0d6963f7d)", "migrateLocalData()",
                                        "loadAllConversationsFromDatabase(true)"}));
}

class IMGlueSetUpTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    }
    static std::vector<std::string> asked() { return sys::IMClient::shared().requests(); }
    static bool wasAsked(const std::string& request) {
        const auto all = asked();
        return std::find(all.begin(), all.end(), request) != all.end();
    }
};

TEST_F(IMGlueSetUpTest, RegistersForwardsTheAppsStateAndFollowsTheSession) {
    const sys::Value launch = sys::Dictionary{
        {sys::kApplicationLaunchOptionsRemoteNotificationKey, sys::Dictionary{{"f", "im"}}}};
    LianxuPushManger::sharedInstance().setupPushApplication(launch);
    EXPECT_TRUE(sys::IMClient::shared().isRegistered());
    EXPECT_EQ(sys::IMClient::shared().apnsCertName(), "drapolix_push");
    EXPECT_TRUE(wasAsked("applicationDidFinishLaunching()"));
    EXPECT_TRUE(wasAsked("receiveRemoteNotification()")) << "an IM payload launched the app";

    app().enterBackground();
    EXPECT_TRUE(wasAsked("applicationEvent(DidEnterBackground)"));

    signIn(1);
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    ASSERT_TRUE(loop().runUntil([] { return sys::IMClient::shared().isLoggedIn(); }));
    UserCenter::sharedInstance().logout();
    EXPECT_FALSE(sys::IMClient::shared().isLoggedIn());
    EXPECT_TRUE(wasAsked("logoff(true)"));
}

TEST_F(IMGlueSetUpTest, ANotificationOpensTheMessageTabUnlessTheAppWasActive) {
    signIn(0);
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);
    auto& glue = LianxuPushManger::sharedInstance();
    glue.didReceiveRemoteNotificationWithApplication(sys::Dictionary{{"m", "1"}});
    clock().advance(1);
    EXPECT_EQ(topClass(), "GoddessHomeVC") << "active: only the count";
    EXPECT_EQ(unread, 1);

    app().setApplicationStateForTesting(sys::ApplicationState::Inactive);
    glue.didReceiveRemoteNotificationWithApplication(sys::Dictionary{{"m", "2"}});
    clock().advance(1);
    EXPECT_EQ(topClass(), "MessageManagerVC");
    glue.didReceiveLocalNotificationWithApplication({});
    clock().advance(1);
    EXPECT_EQ(navigator()->viewControllers().size(), 2u) << "already there";
    EXPECT_EQ(unread, 3);
}

}  // namespace
