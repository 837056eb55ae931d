/*
 * Drives the shared location manager through simulated fixes, platform failures and a clock the
 * tests move by hand. Each request carries a label, and its block appends an Answer to the
 * fixture's list, so a test can check who was answered, in which order, with what coordinates and
 * with which error. Most tests follow the same path: request, deliver a fix or failure, then
 * inspect the list and the manager's state. The last ones cover the session-bound locator, its
 * authorization request and the rules for enabled services and valid coordinates.
 */
#include "shell/LocationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Application.h"
#include "shell/GPSHelper.h"
#include "shell/WSLocation.h"
#include "testing/SandboxTest.h"

namespace {

// One call of a recorded block; error is empty when the request succeeded.
struct Answer {
    std::string who;
    double lat, lng;
    std::optional<sys::Error> error;
};

class LocationRequestsTest : public testing::SandboxTest {
protected:
    LocationManager& manager() { return LocationManager::sharedInstance(); }
    // The block captures the fixture by pointer and the label by value, so it must not run after
    // the fixture is gone.
    LocationUpdateBlock::Block recorder(std::string who) {
        return [this, who](double lat, double lng, const std::optional<sys::Error>& error) {
            answers.push_back({who, lat, lng, error});
        };
    }
    void request(const std::shared_ptr<int>& observer, std::string who) {
        manager().requestLocation(observer, recorder(std::move(who)));
    }
    // Stamps the fix with the loop's current date, the same clock the manager uses to age its
    // stored fix.
    void fix(double lat, double lng) {
        sys::LocationManager::deliverLocation({{lat, lng}, 5, loop().date()});
    }

    // The manager holds observers weakly; these members keep them alive for the whole test, so
    // removal by address can find them.
    std::shared_ptr<int> screen = std::make_shared<int>(1);
    std::shared_ptr<int> other = std::make_shared<int>(2);
    std::vector<Answer> answers;
};

// Starts without a stored fix, hence the empty text and NaN. The second request finds an update
// running and joins it, so nothing is answered until the fix arrives.
TEST_F(LocationRequestsTest, OneFixAnswersEveryWaitingRequestOnceInOrder) {
    EXPECT_EQ(manager().strLat(), "");
    EXPECT_TRUE(std::isnan(manager().lat()));
    request(screen, "first");
    EXPECT_TRUE(manager().isUpdating());
    EXPECT_TRUE(manager().locationManager()->isUpdatingLocation());
    EXPECT_EQ(manager().locationManager()->desiredAccuracy(),
              sys::LocationManager::kAccuracyBestForNavigation);
    request(other, "second");
    EXPECT_TRUE(answers.empty());

    fix(25.0330, 121.5654);  // Taipei: outside the mainland, stored as given
    // ASSERT rather than EXPECT, because the lines below index the list and must not run when it
    // is shorter.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].who, "first");
    EXPECT_EQ(answers[1].who, "second");
    EXPECT_EQ(answers[0].lat, 25.0330);
    EXPECT_EQ(answers[0].lng, 121.5654);
    EXPECT_FALSE(answers[0].error);
    EXPECT_FALSE(manager().isUpdating());
    EXPECT_FALSE(manager().locationManager()->isUpdatingLocation());
    EXPECT_TRUE(manager().observerArray().empty());
    EXPECT_EQ(manager().strLat(), "25.033000");
    EXPECT_EQ(manager().strLng(), "121.565400");
    EXPECT_EQ(manager().lastUpdateTime(), loop().date().secondsSince1970);

    fix(26, 120);
    EXPECT_EQ(answers.size(), 2u) << "no update runs: nobody hears it";
}

// Exact equality with a single convertLat of the raw pair shows the offset is applied once. The
// near check pins the size of the shift: latitude moves by about 0.0014 degrees, from 39.9042 to
// 39.9056.
TEST_F(LocationRequestsTest, AMainlandFixIsStoredOffset) {
    request(screen, "beijing");
    fix(39.9042, 116.4074);
    const GPSPoint offset = GPSHelper::convertLat(39.9042, 116.4074);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].lat, offset.lat);
    EXPECT_EQ(answers[0].lng, offset.lng);
    EXPECT_NEAR(manager().lat(), 39.90560, 0.00001);
}

TEST_F(LocationRequestsTest, AStoredFixServesForTheTimeInterval) {
    request(screen, "fix");
    fix(25.0330, 121.5654);
    // 9 is below the default interval of 10, so the stored fix answers and no update starts.
    clock().advance(9);
    request(screen, "cached");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].lat, 25.0330);
    EXPECT_FALSE(manager().isUpdating());

    // The age is now exactly 10, which is no longer below the interval; "fresh" has to wait, and
    // the count stays at 2.
    clock().advance(1);
    request(screen, "fresh");
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_TRUE(manager().isUpdating()) << "10 s after the fix a new update starts";

    manager().setTimeInterval(60);
    // Answers "fresh" as the third entry and renews the stored time. 30 seconds later the age is
    // still below the new interval of 60, so "longer" is answered at once as the fourth.
    fix(26, 120);
    clock().advance(30);
    request(screen, "longer");
    EXPECT_EQ(answers.size(), 4u);
}

// No valid fix is ever stored here, so each request has to start its own update instead of being
// served from an earlier one. The four cases are an out-of-range latitude, a platform error passed
// on unchanged, a denied authorization and services switched off.
TEST_F(LocationRequestsTest, FailuresReachEveryWaitingRequest) {
    request(screen, "invalid");
    fix(95, 100);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error);
    EXPECT_EQ(answers[0].error->domain, "地理位置更新失败");
    EXPECT_EQ(answers[0].error->code, -1001);
    EXPECT_TRUE(std::isnan(answers[0].lat)) << "no valid fix yet";
    EXPECT_FALSE(manager().isUpdating());

    request(screen, "platform");
    sys::LocationManager::failWithError({"kCLErrorDomain", 0});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].error, (sys::Error{"kCLErrorDomain", 0}));

    sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::Denied);
    request(screen, "refused");
    // The refusal is delivered through the run loop, so the loop must run before the answer can be
    // checked.
    loop().runUntilIdle();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].error->code, sys::LocationManager::kErrorDenied);

    sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::AlwaysAllowed);
    sys::LocationManager::setLocationServicesEnabledForTesting(false);
    request(screen, "services off");
    loop().runUntilIdle();
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].error->code, sys::LocationManager::kErrorDenied);
}

TEST_F(LocationRequestsTest, CancellingFailsTheWaitingRequests) {
    request(screen, "waiting");
    manager().cancelUpdate();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].error, (sys::Error{"地理位置更新已取消", -1002}));
    EXPECT_FALSE(manager().isUpdating());
    EXPECT_TRUE(manager().observerArray().empty());
}

// The same observer asks twice with another in between; one removal drops both of its requests and
// leaves 1 of 3.
TEST_F(LocationRequestsTest, ARemovedObserverHearsNothing) {
    request(screen, "screen");
    request(other, "other");
    request(screen, "screen again");
    manager().removeLocationObserver(screen.get());
    EXPECT_EQ(manager().observerArray().size(), 1u);
    fix(26, 120);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].who, "other");
}

// When "outer" runs, its own request is already off the queue and "second" still waits. The nested
// request joins behind "second", and the nested notify answers both in queue order. Back in the
// outer loop, "second" is no longer found and is skipped, which gives outer, second, inner with no
// repeats.
TEST_F(LocationRequestsTest, ABlockThatAsksAgainIsAnsweredOnceMore) {
    manager().requestLocation(
        screen, [this](double lat, double lng, const std::optional<sys::Error>& error) {
            answers.push_back({"outer", lat, lng, error});
            request(other, "inner");  // served at once from the fresh fix
        });
    request(screen, "second");
    fix(26, 120);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].who, "outer");
    EXPECT_EQ(answers[1].who, "second");
    EXPECT_EQ(answers[2].who, "inner");
}

// The locator's block is the session's that asked: a fix after that session ended reaches
// nobody, although another session stands when it comes.
TEST_F(LocationRequestsTest, TheLocatorAnswersOnlyTheSessionThatAsked) {
    struct Case {
        const char* name;
        bool logoutBeforeFix;
        int heard;
    };
    for (const Case& c : {Case{"the same session", false, 1}, Case{"a logout first", true, 0}}) {
        SCOPED_TRACE(c.name);
        auto user = std::make_shared<UserInfo>();
        user->setUserID("1001");
        UserCenter::sharedInstance().saveCurrentUser(user);
        // A count instead of a flag, so that a second answer to the same request would also fail
        // the test.
        int heard = 0;
        WSLocation::shareInstance()->getLocationInfo(
            [&heard](bool, const auto&, const auto&) { ++heard; });
        // The logout falls between the request and the fix, the gap in which the asking session
        // can end.
        if (c.logoutBeforeFix) UserCenter::sharedInstance().logout();
        fix(30.28, 120.15);
        loop().runUntilIdle();
        EXPECT_EQ(heard, c.heard);
    }
}

// Without a setting, both kernel releases are expected to ask although 6.1 and 5.10 are below 8,
// so the kernel number must not be taken for the system version. A setting of 7.1 turns the
// request off.
TEST_F(LocationRequestsTest, TheLocatorAsksForAuthorisationFromSystemEightOnWhateverTheKernel) {
    struct Case {
        std::optional<std::string> setting;
        const char* kernel;
        bool asks;
    };
    for (const Case& c :
         {Case{std::nullopt, "6.1.0-18-amd64", true}, Case{std::nullopt, "5.10.0", true},
          Case{"7.1", "6.1.0-18-amd64", false}}) {
        SCOPED_TRACE(c.kernel);
        // Rebuilds the fixture for each case. Tearing down first keeps the calls paired with the
        // framework's own SetUp before the body and TearDown after it.
        TearDown();
        SetUp();
        if (c.setting) sys::Config::shared().setForTesting("system_version", *c.setting);
        sys::Application::shared().adoptMachineIdentity({c.kernel, "x86_64"});
        EXPECT_EQ(WSLocation().locationManager()->hasRequestedAuthorization(), c.asks);
    }
}

// WhenInUse is not enough on 9.0. Version 4.2 already needs the authorization, so NotDetermined
// fails, while 4.1 ignores even Denied. With services off, the answer is false whatever the
// status.
TEST_F(LocationRequestsTest, ServicesCountAsEnabledOnlyWhenAlwaysAllowed) {
    struct Case {
        const char* version;
        sys::LocationAuthorization status;
        bool servicesOn;
        bool enabled;
    };
    using A = sys::LocationAuthorization;
    for (const Case& c :
         {Case{"9.0", A::AlwaysAllowed, true, true}, Case{"9.0", A::WhenInUse, true, false},
          Case{"4.2", A::NotDetermined, true, false}, Case{"4.1", A::Denied, true, true},
          Case{"9.0", A::AlwaysAllowed, false, false}}) {
        // The setting decides, whatever kernel the machine runs.
        sys::Config::shared().setForTesting("system_version", c.version);
        sys::Application::shared().adoptMachineIdentity({"5.10.0", "x86_64"});
        sys::LocationManager::setAuthorizationForTesting(c.status);
        sys::LocationManager::setLocationServicesEnabledForTesting(c.servicesOn);
        EXPECT_EQ(LocationManager::islocationServicesEnabled(), c.enabled) << c.version;
    }
    // The limits themselves are valid: -90 and 180 pass, 90.01 does not. NaN and a missing
    // location are rejected.
    EXPECT_TRUE(LocationManager::isValidLat(-90));
    EXPECT_FALSE(LocationManager::isValidLat(90.01));
    EXPECT_TRUE(LocationManager::isValidLng(180));
    EXPECT_FALSE(LocationManager::isValidLng(NAN));
    EXPECT_FALSE(LocationManager::isValidCLLocation(std::nullopt));
}

}  // namespace
