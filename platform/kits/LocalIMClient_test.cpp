/*
 * Drives both ends of the client: the tests ask for logins as the app would, answer them as the
 * service would, and run the loop by hand to see when completions arrive. They share one
 * singleton, and some compare its whole request record, so each needs a record that starts empty.
 */
#include "platform/kits/LocalIMClient.h"

#include <gtest/gtest.h>

#include "platform/foundation/TestReset.h"
#include "testing/SandboxTest.h"

namespace {

class LocalIMClientTest : public testing::SandboxTest {
protected:
    sys::LocalIMClient& im() { return sys::LocalIMClient::shared(); }
};

TEST_F(LocalIMClientTest, SharedClientIsTheLocalOne) {
    EXPECT_EQ(&sys::IMClient::shared(), &im());
}

TEST_F(LocalIMClientTest, LoginWaitsForTheServiceAndAnswersOnTheMainLoop) {
    struct Case {
        bool success;
        bool loggedIn;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        // Without this reset the second round would still be logged in and would hold two login
        // requests, failing the checks below.
        im().resetForTesting();
        int calls = 0;
        sys::Value info;
        std::optional<sys::Error> error;
        im().login("3ca9a4e972686749", "secret",
                   [&](const sys::Value& i, std::optional<sys::Error> e) {
                       ++calls;
                       info = i;
                       error = e;
                   });
        EXPECT_EQ(im().pendingLoginCount(), 1u);
        // Running the loop here shows that login() itself posts nothing.
        loop().runUntilIdle();
        EXPECT_EQ(calls, 0) << "no answer before the service gives one";

        ASSERT_TRUE(im().completePendingLogin(c.success));
        EXPECT_EQ(calls, 0) << "the answer arrives through the run loop";
        loop().runUntilIdle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(info.isDictionary(), c.success);
        EXPECT_EQ(error.has_value(), !c.success);
        EXPECT_EQ(im().isLoggedIn(), c.loggedIn);
        EXPECT_EQ(im().loggedInUsername(), c.success ? "3ca9a4e972686749" : "");
        EXPECT_EQ(im().loginRequests(),
                  (std::vector<sys::LocalIMClient::LoginRequest>{{"3ca9a4e972686749", "secret"}}));
        // The single login was taken by the first answer, so this returns false although it asks
        // for success.
        EXPECT_FALSE(im().completePendingLogin(true)) << "nothing left to answer";
    }
}

TEST_F(LocalIMClientTest, RecordsRequestsInOrderAndLogsOff) {
    im().login("a", "p", nullptr);
    // Answering is the service's side and is not recorded, so the expected list goes from login(a)
    // straight to the migrations.
    im().completePendingLogin(true);
    im().setMigrationError(sys::Error{"old store", 3});
    EXPECT_EQ(im().migrateLocalData(), (sys::Error{"old store", 3}));
    // The error persists between migrations, so it has to be cleared before the second one can
    // succeed.
    im().setMigrationError(std::nullopt);
    EXPECT_EQ(im().migrateLocalData(), std::nullopt);
    im().loadLocalData();
    im().loadAllConversationsFromDatabase(true);
    im().logoff(false);

    EXPECT_FALSE(im().isLoggedIn());
    EXPECT_EQ(im().requests(),
              (std::vector<std::string>{"login(a)", "migrateLocalData()", "migrateLocalData()",
                                        "loadLocalData()", "loadAllConversationsFromDatabase(true)",
                                        "logoff(false)"}));
}

TEST_F(LocalIMClientTest, ResetForgetsEverything) {
    im().login("a", "p", nullptr);
    im().completePendingLogin(true);
    // Left unanswered, so the reset has a pending entry to drop as well as a logged-in account.
    im().login("b", "p", nullptr);
    // Resetting through the registry also shows that shared() registered the client's reset.
    sys::TestReset::resetAll();
    EXPECT_FALSE(im().isLoggedIn());
    EXPECT_EQ(im().pendingLoginCount(), 0u);
    EXPECT_TRUE(im().requests().empty());
    EXPECT_TRUE(im().loginRequests().empty());
}

}  // namespace
