/*
 * Drives the shared SystemManager with posted notifications and delivered positions, then checks
 * the requests recorded by the fake service and the user left in UserCenter. SetUp registers the
 * replies; a test then raises its events, calls settle() to let the asynchronous requests finish,
 * and counts. The last test leaves the manager aside and checks how the network observer logs the
 * IM account in.
 */
#include "shell/SystemManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "chat/LianxuPushManger.h"
#include "platform/kits/LocationManager.h"
#include "platform/kits/im/IMClient.h"
#include "platform/net/Reachability.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYAPPConfig.h"
#include "shell/QYNetworkingReachabilityManager.h"
#include "shell/ShellTestFixture.h"
#include "shell/WSLocation.h"

namespace {

// Latitude comes first here and longitude second, the reverse of the uploaded text, so a mix-up of
// the two would show in the test.
const sys::Location kShanghai{{31.2, 121.5}, 10, {}};
// The paths as the service sees them (the client writes them without the leading "/").
constexpr const char* kEdit = "/api/user/edit";
constexpr const char* kDevice = "/api/user/user_extend";

class SystemManagerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The nickname is an extra entry that the manager's reply handler doesn't read.
        service.reply(
            "POST", kEdit,
            R"({"errCode":200,"data":{"province":"上海市","city":"上海市","nickname":"x"}})");
        service.reply("GET", SystemManager::kAppStatePath, R"({"errCode":200})");
        service.reply("GET", QYAPPConfig::kVersionPath, R"({"errCode":200,"data":{"status":"0"}})");
        service.reply("POST", kDevice, R"({"errCode":200})");
    }
    static std::shared_ptr<SystemManager> manager() { return SystemManager::sharedInstance(); }

    std::size_t requests(const char* method, const char* path) const {
        return service.requests(method, path).size();
    }
    // Runs queued work so that requests get started, waits until the engine has no operation left,
    // then runs what the completions queued. A failed ASSERT_TRUE leaves this helper only; the
    // calling test goes on.
    void settle() {
        loop().runUntilIdle();
        ASSERT_TRUE(loop().runUntil(
            [] { return HttpRequestEngine::sharedInstance().manager().operations().empty(); }));
        loop().runUntilIdle();
    }
};

TEST_F(SystemManagerTest, ActivationReportsOnlineWhenSignedInAndAlwaysChecksTheVersion) {
    manager()->startObserveSystemNotification();
    auto& center = sys::NotificationCenter::defaultCenter();
    center.post(kAppDidBecomeActiveNotification);
    center.post(kAppEnterBackgroundNotification);
    settle();
    // Signed out, neither notification reports a state, yet the activation has already checked the
    // version once.
    EXPECT_EQ(requests("GET", SystemManager::kAppStatePath), 0u);
    EXPECT_EQ(requests("GET", QYAPPConfig::kVersionPath), 1u);

    signIn(1);
    center.post(kAppDidBecomeActiveNotification);
    center.post(kAppEnterBackgroundNotification);
    settle();
    // A multiset compares without regard to the order in which the two requests arrived, but keeps
    // duplicates, so a state reported twice would fail the test.
    std::multiset<std::string> states;
    for (const auto& request : service.requests("GET", SystemManager::kAppStatePath)) {
        states.insert(request.queryValue("type").value_or("") + " " +
                      request.queryValue("token").value_or(""));
    }
    EXPECT_EQ(states, (std::multiset<std::string>{"offline token-42", "online token-42"}));
    EXPECT_EQ(requests("GET", QYAPPConfig::kVersionPath), 2u) << "no check when leaving";
}

TEST_F(SystemManagerTest, ThePlaceGoesUpOncePerRunAndMergesIntoTheSignedInUser) {
    // Signing in before the observing starts makes the position requested at startup usable at
    // once.
    signIn(1);
    manager()->startObserveSystemNotification();
    sys::LocationManager::deliverLocation(kShanghai);
    settle();
    const auto edits = service.requests("POST", kEdit);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].formValue("province"), "上海市");
    EXPECT_EQ(edits[0].formValue("city"), "上海市");
    EXPECT_EQ(edits[0].formValue("location"), "121.5,31.2") << "longitude first";

    const auto user = UserCenter::sharedInstance().currentUserInfo();
    EXPECT_EQ(user->city(), "上海市");
    EXPECT_EQ(user->accessToken(), "token-42") << "a reply without a token never replaces it";
    EXPECT_EQ(UserCenter::currentUserID(), "42");

    // The login asks for a position again and gets one, but the manager has already counted its
    // upload, so only the device request is added.
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    sys::LocationManager::deliverLocation(kShanghai);
    settle();
    EXPECT_EQ(requests("POST", kEdit), 1u) << "at most once per run";
    EXPECT_EQ(requests("POST", kDevice), 1u) << "the login uploads the device";
}

// The place answered after the session that sent it ended goes into nobody: not after a logout,
// not into another person, not even into the same man signed in again.
TEST_F(SystemManagerTest, ThePlaceOfAnEndedSessionGoesIntoNobody) {
    struct Case {
        const char* name;
        // Runs while the service is holding back the reply to the upload.
        std::function<void()> meanwhile;
        const char* userAfter;  // "" signed out
        const char* city;
    };
    const Case cases[] = {
        {"nothing", [] {}, "42", "上海市"},
        {"logout before the reply", [] { UserCenter::sharedInstance().logout(); }, "", ""},
        {"another person signed in before the reply",
         [this] {
             UserCenter::sharedInstance().logout();
             signIn(0, "43");
         },
         "43", ""},
        {"he signed in again before the reply",
         [this] {
             // Signs in with the same id and therefore the same token, "token-42". Neither can
             // tell the two sessions apart, so the empty city shows that the reply is bound to the
             // session and not to the person.
             UserCenter::sharedInstance().logout();
             signIn(1, "42");
         },
         "42", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a manager that hasn't uploaded yet, or the wait below would never see a
        // request. The first TearDown closes the SetUp that gtest ran before the test, and gtest's
        // own TearDown closes the last SetUp made here.
        TearDown();
        SetUp();
        signIn(1);
        // Has to come before the position is delivered, otherwise the reply could arrive before
        // the case's step has run.
        service.hold("POST", kEdit);
        manager()->startObserveSystemNotification();
        sys::LocationManager::deliverLocation(kShanghai);
        // Waits until the upload has reached the service, so that the step really falls between
        // request and reply.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kEdit) == 1; }));
        c.meanwhile();
        service.release("POST", kEdit);
        settle();
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        // After a logout there is no user, which counts as an empty city here.
        EXPECT_EQ(user ? user->city() : std::string(), c.city);
        // The id is read again after a reset, to check what was stored and not just what was in
        // memory.
        UserCenter::sharedInstance().resetForTesting();
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter) << "as stored";
    }
}

TEST_F(SystemManagerTest, ASignedOutFixOrAnUnplacedOneUploadsNothing) {
    manager()->startObserveSystemNotification();
    sys::LocationManager::deliverLocation(kShanghai);
    settle();
    EXPECT_EQ(requests("POST", kEdit), 0u);

    signIn(1);
    // The position asked for at startup was used up while signed out, so a login notification is
    // posted to request another.
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    sys::LocationManager::deliverLocation({{0, 0}, 10, {}});  // nowhere the geocoder knows
    settle();
    EXPECT_EQ(requests("POST", kEdit), 0u) << "an unplaced fix sends no empty place";

    sys::LocationManager::failWithError({"denied", sys::LocationManager::kErrorDenied});
    manager()->updateUserLocation();
    // Neither the signed-out position, the unplaced one nor the error counted as the run's upload,
    // so this one is still sent.
    sys::LocationManager::deliverLocation(kShanghai);
    settle();
    EXPECT_EQ(requests("POST", kEdit), 1u);
}

TEST_F(SystemManagerTest, APlaceWithoutACitySendsTheProvinceForBoth) {
    signIn(0);
    // Calls the upload step directly with a ready placemark, so neither the observers nor the
    // geocoder take part.
    manager()->uploadLocation(
        true, kShanghai,
        sys::Placemark{std::nullopt, std::nullopt, "浙江省", "中国", std::nullopt});
    settle();
    const auto edits = service.requests("POST", kEdit);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].formValue("city"), "浙江省");
    EXPECT_EQ(edits[0].formValue("province"), "浙江省");
}

TEST_F(SystemManagerTest, TheNetworkComingBackLogsTheIMAccountInAgain) {
    sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    QYNetworkingReachabilityManager::startObserveNetworking();
    auto& network = sys::Reachability::sharedManager();
    network.setStatusForTesting(sys::Reachability::Status::ViaWiFi);
    loop().runUntilIdle();
    EXPECT_TRUE(sys::IMClient::shared().requests().empty()) << "nobody signed in";

    signIn(1);
    // The connection has to be lost first, so that the next status is a return of the network with
    // someone signed in.
    network.setStatusForTesting(sys::Reachability::Status::NotReachable);
    loop().runUntilIdle();
    EXPECT_TRUE(sys::IMClient::shared().requests().empty());
    network.setStatusForTesting(sys::Reachability::Status::ViaWWAN);
    ASSERT_TRUE(loop().runUntil([] { return sys::IMClient::shared().isLoggedIn(); }));
    // Remembers the count instead of expecting a fixed one, since how many requests a login takes
    // doesn't matter here, only that the switch to WiFi adds none.
    const auto asked = sys::IMClient::shared().requests().size();
    network.setStatusForTesting(sys::Reachability::Status::ViaWiFi);
    loop().runUntilIdle();
    EXPECT_EQ(sys::IMClient::shared().requests().size(), asked) << "already logged in";
}

}  // namespace
