#include "account/ReplyScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "testing/SandboxTest.h"

namespace {

struct Asker {
    int replies = 0;
};

void signIn(const std::string& uid) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID(uid);
    UserCenter::sharedInstance().saveCurrentUser(user);
}

class ReplyScopeTest : public testing::SandboxTest {};

// The scope is the asker's lifetime alone: a session ending meanwhile neither hides the asker nor
// stops its handler (the request engine keeps replies from an ended session); the session the
// scope was taken under stays readable for the replies that outlive it.
TEST_F(ReplyScopeTest, TheOwnerIsThereWhileItLivesWhoeverIsSignedIn) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn("43"); })) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signIn("42");
        auto asker = std::make_shared<Asker>();
        const ReplyScope<Asker> scope(asker);
        const auto handler = scope.whileOwned([](Asker& owner, int n) { owner.replies += n; });
        c.meanwhile();
        EXPECT_EQ(scope.owner(), asker);
        handler(2);
        EXPECT_EQ(asker->replies, 2);
        EXPECT_EQ(scope.session().userID(), "42");
        EXPECT_EQ(scope.sessionStands(), c.stands);

        const std::weak_ptr<Asker> gone = asker;
        asker.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(scope.owner(), nullptr);
        handler(1);  // reaches nobody
    }
    UserCenter::sharedInstance().logout();
}

}  // namespace
