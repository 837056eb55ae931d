#include "chat/LianxuPushManger.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMStore.h"
#include "testing/SandboxTest.h"

namespace {

class LianxuPushMangerTest : public testing::SandboxTest {
protected:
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
    struct Case {
        std::optional<std::string> salt;
        std::string password;
    };
    for (const Case& c :
         {Case{"0123456789ABCDEF", "415f71775a3d2735"}, Case{std::nullopt, "6397f91310c19b28"}}) {
        hub().resetForTesting();
        sys::Config::shared().resetForTesting();
        if (c.salt) sys::Config::shared().setForTesting("im_password_salt", *c.salt);
        glue().loginTavimore(userWithID("abc"));
        EXPECT_EQ(hub().loginRequests(),
                  (std::vector<sys::IMHub::LoginRequest>{{"3cd24fb0d6963f7d", c.password}}));
    }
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

}  // namespace
