/*
 * Drives the shared UserCenter against real property list files in a test sandbox and reads the
 * outcome from its getters, the posted notifications, the icon badge and the login requests
 * recorded by the IM hub. A relaunch is played by dropping the state in memory while the user file
 * stays, so whatever a test sees afterwards came from disk. Work posted to the main loop, such as
 * the restored user's IM login, waits until the test drains the loop. The later tests follow a
 * Session taken before a reply is saved and check whether that reply may still change the user.
 */
#include "account/UserCenter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/AccountTestSupport.h"
#include "account/DamagedFileCases.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMHub.h"
#include "platform/uikit/Application.h"
#include "testing/FileSizeLimit.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;
using accounttest::userFromJson;

class UserCenterTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The IM login needs the password salt.
        sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    }

    static fs::path userFile() { return sys::Paths::library() / "currentLoginUser"; }
    // Each call passes through sharedInstance(), which restores the stored user when that has not
    // happened since the last reset. The first call after relaunch() is therefore the one that
    // reads the user file.
    static UserCenter& center() { return UserCenter::sharedInstance(); }
    static sys::IMHub& im() { return sys::IMHub::shared(); }

    // As at the next launch: the session is read from the sandbox again.
    static void relaunch() {
        // Fetching the center can itself trigger a restore, if nothing has used it since the last
        // reset. The reset then forgets that user and raises the session number, so an IM login
        // queued for him no longer belongs to a standing session.
        center().resetForTesting();
        sys::IMClient::shared().resetForTesting();
        // Emptied as well, so that loginRequests() counts from this relaunch: the test that loops
        // over isFirst expects exactly one request in each restored round.
        im().resetForTesting();
    }
};

// A gender of 0 is also a valid value for a signed-in user, so it proves nothing by itself; the
// null user and the empty id are what show the signed-out state.
TEST_F(UserCenterTest, SignedOutWithoutAUserFile) {
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(UserCenter::currentUserID(), "");
    EXPECT_EQ(UserCenter::currentUserAccessToken(), "");
    EXPECT_EQ(UserCenter::currentUserGender(), 0);
    EXPECT_EQ(center().currentUserInfo(), nullptr);
    EXPECT_TRUE(im().loginRequests().empty());
}

TEST_F(UserCenterTest, SavedUserIsOwnerOnlyAndRestoredAtTheNextLaunch) {
    const auto man =
        userFromJson(R"({"uid": "abc", "token": "t0k", "sex": 1, "nickname": "阿明"})");
    // A reference, not a number taken once: the same variable is compared again after later steps
    // and shows the posts made by then.
    const int& logins = count(UserCenterLoginNotification);
    ASSERT_TRUE(center().saveCurrentUser(man));
    EXPECT_EQ(center().currentUserInfo(), man) << "the object itself, not a copy";
    EXPECT_EQ(logins, 0) << "saving is no login";
    EXPECT_EQ(fs::status(userFile()).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);

    // From here on the user is parsed back from the file, which is why the object differs from the
    // saved one while its fields agree. His data has no isFirst, which counts as onboarding
    // finished.
    relaunch();
    EXPECT_TRUE(UserCenter::hasLogin());
    EXPECT_EQ(UserCenter::currentUserID(), "abc");
    EXPECT_EQ(UserCenter::currentUserAccessToken(), "t0k");
    EXPECT_EQ(UserCenter::currentUserGender(), 1);
    EXPECT_EQ(center().currentUserInfo()->nickName(), "阿明");
    EXPECT_NE(center().currentUserInfo(), man);
    EXPECT_TRUE(im().loginRequests().empty()) << "not before the launch's first frame";
    // The restore only queues the IM login through postInSession, so the request list stays empty
    // until the loop runs.
    loop().runUntilIdle();
    ASSERT_EQ(im().loginRequests().size(), 1u) << "the restored user's IM account logs in";
    EXPECT_EQ(im().loginRequests()[0].username, "3cd24fb0d6963f7d");
    EXPECT_EQ(logins, 0);
}

// A stored user with isFirst set is read and then dropped in restoreIfNeeded, so he is neither
// current nor logged in to IM, yet nothing removes his file.
TEST_F(UserCenterTest, RestoresOnlyAUserWhoseOnboardingIsFinished) {
    struct Case {
        sys::Value isFirst;
        bool restored;
    };
    // The flag is understood as a boolean and as text, and a missing one means finished. For "1"
    // the parsed user is dropped: hasLogin() is false and no IM request follows. For "0" he stays
    // and one request follows.
    const Case cases[] = {{true, false}, {"1", false}, {false, true}, {"0", true}, {{}, true}};
    for (const Case& c : cases) {
        sys::Dictionary stored{{"uid", "42"}, {"token", "t"}, {"sex", 0}};
        // The valueless case leaves the key out of the file altogether instead of storing an empty
        // entry.
        if (!c.isFirst.isNone()) stored.set("isFirst", c.isFirst);
        ASSERT_TRUE(sys::Plist::write(userFile(), sys::Value(stored)));
        // The file has to be in place before the first use after the reset, because the center
        // reads it once and then keeps to what it holds in memory.
        relaunch();

        EXPECT_EQ(UserCenter::hasLogin(), c.restored) << c.isFirst.description();
        loop().runUntilIdle();
        EXPECT_EQ(im().loginRequests().size(), c.restored ? 1u : 0u) << c.isFirst.description();
        EXPECT_TRUE(fs::exists(userFile())) << "an unfinished user's file stays";
    }
}

TEST_F(UserCenterTest, DamagedUserFileStartsSignedOut) {
    const auto good = sys::Plist::encode(
        sys::Value::dictionary({{"uid", "42"}, {"token", "t"}, {"isFirst", false}}),
        sys::Plist::Format::Xml);
    ASSERT_TRUE(good.has_value());
    const auto binary =
        sys::Plist::encode(sys::Value::dictionary({{"uid", "42"}}), sys::Plist::Format::Binary);
    ASSERT_TRUE(binary.has_value());
    // In order: an empty file, an XML list cut in half, a binary list without its last 10 bytes,
    // bytes that form no property list, and a well-formed list whose root is an array where a
    // dictionary is needed.
    const sys::Data cases[] = {
        {},
        sys::Data(good->begin(), good->begin() + static_cast<long>(good->size() / 2)),
        sys::Data(binary->begin(), binary->end() - 10),
        {0xff, 0x00, 0x13, 0x37},
        *sys::Plist::encode(sys::Value::array({"42"}), sys::Plist::Format::Xml),
    };
    for (const sys::Data& bytes : cases) {
        // Written anew in each round, since reading a damaged file moves it aside and leaves
        // nothing at this path.
        ASSERT_TRUE(sys::writeFileAtomically(userFile(), bytes));
        relaunch();
        EXPECT_FALSE(UserCenter::hasLogin()) << bytes.size() << " bytes";
        EXPECT_EQ(center().currentUserInfo(), nullptr);
        EXPECT_TRUE(im().loginRequests().empty());
    }
}

// Follows a damaged file through two launches: the first sets it aside with its bytes unchanged,
// the second finds the good file saved in between and must neither set that one aside nor touch
// the copy already kept.
TEST_F(UserCenterTest, ADamagedUserFileIsKeptAsideAndTheNextLoginStartsAfresh) {
    for (const auto& [what, bytes] : accounttest::damagedContents()) {
        // Copies from earlier rounds would spoil the count of exactly one kept file below.
        for (const fs::path& old : accounttest::keptAside(userFile())) fs::remove(old);
        ASSERT_TRUE(sys::writeFileAtomically(userFile(), bytes));
        // Capturing starts before the relaunch because the damaged file may already be read inside
        // it, when the center is fetched for its reset.
        sys::Log::Capture log;
        relaunch();
        EXPECT_FALSE(UserCenter::hasLogin()) << what;
        const auto kept = accounttest::keptAside(userFile());
        ASSERT_EQ(kept.size(), 1u) << what;
        EXPECT_EQ(sys::readFile(kept[0]), bytes) << what;
        EXPECT_TRUE(log.contains("kept as " + kept[0].filename().string())) << what;

        ASSERT_TRUE(center().saveCurrentUser(userFromJson(R"({"uid": "42", "token": "t"})")));
        relaunch();
        EXPECT_EQ(UserCenter::currentUserID(), "42") << what;
        EXPECT_EQ(accounttest::keptAside(userFile()), kept) << what;
    }
}

// Unreadable is a different case from damaged: readStoredUser() logs the problem and returns no
// user, but the path keeps what it holds and no copy is set aside.
TEST_F(UserCenterTest, AUserFileThatCannotBeReadIsLeftAlone) {
    fs::create_directories(userFile());  // a folder where the file should be
    sys::Log::Capture log;
    relaunch();
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_TRUE(fs::is_directory(userFile()));
    EXPECT_TRUE(accounttest::keptAside(userFile()).empty());
    EXPECT_TRUE(log.contains("cannot read currentLoginUser"))
        << testing::PrintToString(log.lines());
}

TEST_F(UserCenterTest, LogoutSignsOutOnceAndClearsTheBadge) {
    center().saveCurrentUser(userFromJson(R"({"uid": "42", "token": "t"})"));
    sys::Application::shared().setApplicationIconBadgeNumber(5);
    bool stateSeenByObserver = false;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, UserCenterLogoutNotification, [&](const sys::Notification& note) {
            EXPECT_EQ(note.object, nullptr);
            // logout() removes the file and clears the user before it posts. It also posts after
            // releasing its mutex, which this observer depends on: hasLogin() locks the same
            // non-recursive mutex and would deadlock if the post were made under it.
            stateSeenByObserver = !UserCenter::hasLogin() && !fs::exists(userFile());
        });
    const int& logouts = count(UserCenterLogoutNotification);

    center().logout();
    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(stateSeenByObserver) << "observers run signed out, the file gone";
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), -1);
    EXPECT_EQ(center().currentUserInfo(), nullptr);

    // The 3 is a marker. With no current user logout() returns at its first check, so the badge is
    // not set to -1 again and the count of posts stays at 1.
    sys::Application::shared().setApplicationIconBadgeNumber(3);
    center().logout();
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), 3);

    relaunch();
    EXPECT_FALSE(UserCenter::hasLogin());
}

TEST_F(UserCenterTest, ARestoredUserWhoSignsOutAtOnceDoesNotLogInToIM) {
    ASSERT_TRUE(center().saveCurrentUser(userFromJson(R"({"uid": "abc", "token": "t0k"})")));
    relaunch();
    // This first use after the relaunch restores the user and queues his IM login. The logout that
    // follows raises the session number, so the queued step is dropped when the loop reaches it.
    ASSERT_TRUE(UserCenter::hasLogin());
    center().logout();
    loop().runUntilIdle();
    EXPECT_TRUE(im().loginRequests().empty());
}

// An unfinished user is never made current, so logout() returns before it gets to removing the
// file. The file waits for the next login to replace it.
TEST_F(UserCenterTest, LogoutWhileSignedOutLeavesAnUnfinishedUserFile) {
    ASSERT_TRUE(
        sys::Plist::write(userFile(), sys::Value::dictionary({{"uid", "42"}, {"isFirst", true}})));
    const int& logouts = count(UserCenterLogoutNotification);
    sys::Application::shared().setApplicationIconBadgeNumber(2);

    center().logout();
    EXPECT_EQ(logouts, 0);
    EXPECT_TRUE(fs::exists(userFile()));
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), 2);
}

// hasLogin() asks for a non-empty id, while currentUserInfo() and the gender need only a user
// object. Code that must know whether somebody is signed in cannot go by a non-null user.
TEST_F(UserCenterTest, UserWithoutIdIsCurrentButNotSignedIn) {
    const auto nobody = userFromJson(R"({"uid": "", "token": "t", "sex": 1})");
    center().saveCurrentUser(nobody);
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(center().currentUserInfo(), nobody);
    EXPECT_EQ(UserCenter::currentUserID(), "");
    EXPECT_EQ(UserCenter::currentUserGender(), 1);
}

// saveCurrentUser() sets the user in memory first and writes afterwards, so a failed write returns
// false with the new user already current. A null user is turned away before either step.
TEST_F(UserCenterTest, FailedWriteKeepsTheUserCurrentAndTheOldFile) {
    fs::create_directories(userFile() / "blocker");  // a folder where the file should be
    const auto man = userFromJson(R"({"uid": "42"})");
    EXPECT_FALSE(center().saveCurrentUser(man));
    EXPECT_EQ(center().currentUserInfo(), man);
    EXPECT_TRUE(fs::is_directory(userFile()));
    EXPECT_FALSE(center().saveCurrentUser(nullptr));
    EXPECT_EQ(center().currentUserInfo(), man);
}

TEST_F(UserCenterTest, FailedWriteKeepsThePreviousFileContent) {
    ASSERT_TRUE(center().saveCurrentUser(userFromJson(R"({"uid": "1", "token": "first"})")));
    const auto before = sys::readFile(userFile());
    ASSERT_TRUE(before.has_value());

    const auto second =
        userFromJson(R"({"uid": "2", "token": "second", "nickname": "一个很长的名字"})");
    {
        // Makes the write of the second record fail. The inner block lifts the limit again before
        // the file is read back and the session restored.
        const testing::FileSizeLimit limit(64);
        EXPECT_FALSE(center().saveCurrentUser(second));
    }
    EXPECT_EQ(sys::readFile(userFile()), before) << "the old record is whole, not cut short";
    EXPECT_EQ(center().currentUserInfo(), second);
    // Memory held user "2" and the disk still user "1"; after the relaunch the disk decides, so
    // the unsaved change is gone.
    relaunch();
    EXPECT_EQ(UserCenter::currentUserID(), "1");
}

TEST_F(UserCenterTest, FinishedLoginSavesThenNotifiesThenCallsBack) {
    std::vector<std::string> order;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, UserCenterLoginNotification, [&](const sys::Notification&) {
            order.push_back("notification");
            EXPECT_EQ(UserCenter::currentUserID(), "42");
            EXPECT_TRUE(fs::exists(userFile()));
        });
    // The numeric uid 42 is read as the text "42". With isFirst "1" this user is signed in for
    // now, although a relaunch would not restore him.
    const auto reply =
        sys::Json::decode(R"({"errCode": 200, "data": {"uid": 42, "isFirst": "1"}})");
    center().finishLogin(TNDataWrapper::dataWrapperWithObject(*reply),
                         [&](bool success, bool second, std::optional<std::string> message,
                             std::shared_ptr<UserInfo> signedIn) {
                             order.push_back("callback");
                             EXPECT_TRUE(success);
                             EXPECT_FALSE(second);
                             EXPECT_FALSE(message.has_value());
                             EXPECT_EQ(signedIn, center().currentUserInfo());
                         });
    // The order matters to observers: by the time either of them runs, the user is current and his
    // file written.
    EXPECT_EQ(order, (std::vector<std::string>{"notification", "callback"}));
    EXPECT_TRUE(UserCenter::hasLogin()) << "signed in during onboarding as well";
}

// When a reply has no IM password, userOfReply() copies it from the current user, provided the ids
// match. The relaunch at the end shows that the password is part of the stored record too.
TEST_F(UserCenterTest, TheIssuedIMPasswordOutlivesLaterRepliesAndARestart) {
    const auto reply = [](const char* json) {
        return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
    };
    center().finishLogin(reply(R"({"data": {"uid": 42, "isFirst": "0", "im_password": "p1"}})"),
                         nullptr);
    // An edit's reply names the user without the password.
    center().saveUserOfReply(reply(R"({"data": {"uid": 42, "isFirst": "0", "nickname": "A"}})"),
                             Session::current());
    EXPECT_EQ(center().currentUserInfo()->imPassword(), "p1");
    relaunch();
    EXPECT_EQ(center().currentUserInfo()->imPassword(), "p1");
}

// A reply saves the signed-in user alone: one naming another user is refused (it would sign
// that person in without a login), one naming nobody is about the session's own user.
TEST_F(UserCenterTest, AReplySavesOnlyTheSessionsOwnUser) {
    const auto reply = [](const std::string& json) {
        return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
    };
    struct Case {
        const char* name;
        const char* data;
        bool saved;
    };
    // Signed in as 42: a reply without an id is given the session's 42, passes the comparison and
    // is saved; one with 43 fails it, so the nickname stays "old".
    const Case cases[] = {
        {"his own id", R"("uid": 42, "nickname": "new")", true},
        {"no id", R"("nickname": "new")", true},
        {"another user's id", R"("uid": 43, "nickname": "new")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center().logout();
        center().finishLogin(reply(R"({"data": {"uid": 42, "isFirst": "0", "nickname": "old",)"
                                   R"( "im_password": "p1"}})"),
                             nullptr);
        // Taken after finishLogin(), which raises the session number; a session taken earlier
        // would no longer stand and every case would be refused.
        const Session session = Session::current();
        const auto saved = center().saveUserOfReply(
            reply(std::string(R"({"data": {"isFirst": "0", )") + c.data + "}}"), session);
        EXPECT_EQ(saved != nullptr, c.saved);
        EXPECT_TRUE(session.stands()) << "no new session either way";
        // Puts the stored record under test instead of the object in memory, so a refused reply is
        // shown not to have reached the file either.
        relaunch();
        const auto user = center().currentUserInfo();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userID(), "42");
        EXPECT_EQ(user->nickName(), c.saved ? "new" : "old");
        EXPECT_EQ(user->imPassword(), "p1");
    }
    // The session taken here does stand, so the reply passes the first check of saveUserOfReply().
    // It is refused at the second, since a signed-out session has no user for the reply to match.
    center().logout();
    EXPECT_EQ(center().saveUserOfReply(reply(R"({"data": {"uid": 42}})"), Session::current()),
              nullptr)
        << "signed out, a reply signs nobody in";
    EXPECT_FALSE(UserCenter::hasLogin());
}

// A reply keeps the session its request went out under: after a logout, or once somebody
// (even the same man) signed in again, it neither signs anyone in nor replaces the user.
TEST_F(UserCenterTest, AReplyForASessionThatEndedChangesNothing) {
    const auto reply = [](const char* json) {
        return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
    };
    // The uid is pasted into the JSON without quotes, so it has to be a number.
    const auto signIn = [&](const char* uid) {
        center().finishLogin(
            reply((std::string(R"({"data": {"isFirst": "0", "uid": )") + uid + "}}").c_str()),
            nullptr);
    };
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        const char* userAfter;  // "" signed out
    };
    // If the request went out under session n, a logout makes it n+1 and a new login n+2. That is
    // why the last case is refused although the id is 42 on both sides: sessions are compared by
    // number, not by user.
    const Case cases[] = {
        {"nothing", [] {}, "42"},
        {"logout", [&] { center().logout(); }, ""},
        {"another man signed in",
         [&] {
             center().logout();
             signIn("43");
         },
         "43"},
        {"he signed in again",
         [&] {
             center().logout();
             signIn("42");
         },
         "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center().logout();
        signIn("42");
        // Stands for the moment the request is sent, so it has to be taken before the events of
        // the case run.
        const Session sent = Session::current();
        EXPECT_TRUE(sent.stands());
        EXPECT_EQ(sent.userID(), "42");
        c.meanwhile();
        const bool stands = std::string(c.name) == "nothing";
        EXPECT_EQ(sent.stands(), stands);
        const auto saved = center().saveUserOfReply(
            reply(R"({"data": {"uid": 42, "isFirst": "0", "nickname": "late"}})"), sent);
        EXPECT_EQ(saved != nullptr, stands);
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        const auto user = center().currentUserInfo();
        // The id cannot tell the reply's user from the one who signed in again, as both are 42;
        // the nickname "late" occurs in the reply alone.
        EXPECT_EQ(user && user->nickName() == "late", stands);
        // Checks the file as well: it must still hold whoever signed in last, or be gone after a
        // plain logout, which gives the empty id.
        relaunch();
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter) << "the stored user is untouched";
    }
}

}  // namespace
