#pragma once

// Test tables of a late reply: while the reply is held, the session its request went out under
// still stands, ends with a logout, or gives way to another person's sign-in.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"

namespace accounttest {

// Signs in the person with `uid` and nothing else of him: enough for a session to stand.
inline void signInAs(const std::string& uid) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID(uid);
    UserCenter::sharedInstance().saveCurrentUser(user);
}

struct SessionCase {
    const char* name;
    std::function<void()> meanwhile;  // done while the reply is held
    bool stands;                      // the asking session still stands when the reply comes
};

// `signInAnother` signs the other person in, as the test's fixture does; `signOut` ends a
// session (a test that also holds an IM login ends that too).
inline std::vector<SessionCase> sessionCases(
    const std::function<void()>& signInAnother,
    const std::function<void()>& signOut = [] { UserCenter::sharedInstance().logout(); }) {
    return {
        {"the session stands", [] {}, true},
        {"logout before the reply", signOut, false},
        {"another person signed in before the reply",
         [signInAnother, signOut] {
             signOut();
             signInAnother();
         },
         false},
    };
}

}  // namespace accounttest
