/*
 * Drives the manager through a fake push client and a fake HTTP service, with the run loop stepped
 * by hand. The tests post or deliver an event, run the loop until its effect shows, then look at
 * the requests sent, the payloads routed or the stored success mark. Stepping the loop matters
 * because the manager defers its observers to a later turn: checks made before the loop runs show
 * what must not have happened yet. The launch payload is the exception, as it is routed during
 * setup.
 */
#include "shell/PushManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "account/SessionCases.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PushService.h"
#include "platform/media/AudioDeviceService.h"
#include "shell/HttpRequestEngine.h"
#include "shell/ShellTestFixture.h"
#include "shell/drapolixAppDelegate.h"

namespace {

class PushManagerTest : public shelltest::ShellTest {
protected:
    static std::shared_ptr<PushManager> manager() { return PushManager::sharePushManager(); }
    static sys::PushService& client() { return sys::PushService::shared(); }

    // The payloads routed so far, with whether each arrived on the test's (main) thread.
    void recordRoutes() {
        // Registered with the fixture as observer; calling this before setupPushWithOptions is
        // what lets a test see a launch payload.
        sys::NotificationCenter::defaultCenter().addObserver(
            this, NOTI_PUSH_RECEIVEREMOTENOTI, [this](const sys::Notification& n) {
                routed.push_back(n.userInfo["userinfo"]);
                onMainThread.push_back(std::this_thread::get_id() == mainThread);
            });
    }
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<sys::Value> routed;
    std::vector<bool> onMainThread;
};

TEST_F(PushManagerTest, TheRegistrationGoesUpForTheSignedInUserWithTheTokenText) {
    service.reply("GET", PushManager::kPushReadyPath, R"({"errCode":200})");
    manager()->setupPushWithOptions({});
    // The service answers at once: the observers are already in place.
    client().finishSetup("rid-1");
    // Runs the deferred setup handler, which has a registration id but no login and therefore
    // sends nothing.
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("GET", PushManager::kPushReadyPath).empty()) << "signed out";

    // The leading 0x0a shows that small bytes keep their zero: the text is ten digits for five
    // bytes.
    manager()->registerDeviceToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e});
    EXPECT_EQ(manager()->deviceToken(), "0a1b2c3d4e");
    EXPECT_EQ(client().deviceToken(), (sys::Data{0x0a, 0x1b, 0x2c, 0x3d, 0x4e}));
    signIn(1);
    // Posted by hand after signIn; the registration id from the earlier setup is still there, so
    // this login completes the pair.
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    // The success mark is written by the reply's callback, so waiting for it covers the whole
    // round trip.
    ASSERT_TRUE(loop().runUntil(
        [&] { return sys::UserDefaults::standard().boolForKey(kPushRegisterSuccessKey); }));
    const auto sent = service.requests("GET", PushManager::kPushReadyPath);
    // One request in total: the signed-out attempt left none behind.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("client_id"), "rid-1");
    EXPECT_EQ(sent[0].queryValue("device_token"), "0a1b2c3d4e");
    EXPECT_EQ(sent[0].queryValue("token"), "token-42");
}

TEST_F(PushManagerTest, BeforeAnyDeviceTokenTheRegistrationGoesUpWithAnEmptyOne) {
    service.reply("GET", PushManager::kPushReadyPath, R"({"errCode":200})");
    manager()->setupPushWithOptions({});
    EXPECT_EQ(manager()->deviceToken(), "");
    signIn(1);
    // The reverse order of the test above: the user is signed in first, and the client's setup
    // triggers the upload.
    client().finishSetup("rid-1");
    ASSERT_TRUE(loop().runUntil(
        [&] { return sys::UserDefaults::standard().boolForKey(kPushRegisterSuccessKey); }));
    const auto sent = service.requests("GET", PushManager::kPushReadyPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("client_id"), "rid-1");
    EXPECT_EQ(sent[0].queryValue("device_token"), "") << "sent, and empty";
    EXPECT_EQ(sent[0].queryValue("token"), "token-42");
}

// A registration answered after the session that sent it ended marks this device as
// registered for nobody.
TEST_F(PushManagerTest, ARegistrationOfAnEndedSessionMarksNothing) {
    service.reply("GET", PushManager::kPushReadyPath, R"({"errCode":200})");
    manager()->setupPushWithOptions({});
    client().finishSetup("rid-1");
    // Uses up the setup handler while signed out, so that the uploads below come from the login
    // posts in the loop.
    loop().runUntilIdle();
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([this] { signIn(0, "43"); })) {
        SCOPED_TRACE(c.name);
        signIn(1);
        // A mark left by an earlier case would otherwise be read as this case's result.
        sys::UserDefaults::standard().removeObjectForKey(kPushRegisterSuccessKey);
        // Holding the reply keeps the request in flight while the session changes.
        service.hold("GET", PushManager::kPushReadyPath);
        sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", PushManager::kPushReadyPath) == 1; }));
        // Changes the session, or leaves it standing, between request and reply; c.stands says
        // whether the mark is expected afterwards.
        c.meanwhile();
        service.release("GET", PushManager::kPushReadyPath);
        // Waits for the network to go quiet and then drains the loop, so a late callback has had
        // its chance to write the mark before it is checked.
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
        EXPECT_EQ(sys::UserDefaults::standard().boolForKey(kPushRegisterSuccessKey), c.stands);
    }
}

TEST_F(PushManagerTest, CustomMessagesReachTheRouterOnTheMainThreadWithTheAlertSound) {
    recordRoutes();
    // One setting on and the other off shows that sound and vibration are decided separately.
    sys::UserDefaults::standard().setBool(true, kConfigVoiceKey);
    sys::UserDefaults::standard().setBool(false, kConfigShakeKey);
    manager()->setupPushWithOptions({});

    // The two messages differ in their source alone, so the single route and single sound below
    // must come from the second one.
    client().deliverCustomMessage(sys::Dictionary{{"source", "other"}, {"type", "5"}});
    client().deliverCustomMessage(sys::Dictionary{{"source", "vexro"}, {"type", "5"}});
    EXPECT_TRUE(routed.empty()) << "not on the client's thread";
    loop().runUntilIdle();
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0]["type"].asString(), "5");
    EXPECT_EQ(onMainThread, (std::vector<bool>{true}));
    EXPECT_EQ(sys::AudioDeviceService::shared().newMessageSoundCount(), 1u);
    EXPECT_EQ(sys::AudioDeviceService::shared().vibrationCount(), 0u);
}

TEST_F(PushManagerTest, OnlyPayloadsOfThePushServiceAreRouted) {
    recordRoutes();
    const sys::Value launch =
        sys::Dictionary{{sys::kApplicationLaunchOptionsRemoteNotificationKey,
                         sys::Dictionary{{"source", "vexro"}, {"type", "10"}, {"sid", "7"}}}};
    manager()->setupPushWithOptions(launch);
    // The loop has not run since setup, which proves that the launch payload is routed within the
    // call.
    ASSERT_EQ(routed.size(), 1u) << "the payload that launched the app";
    EXPECT_EQ(routed[0]["sid"].asString(), "7");

    // A foreign source, a source that is not a string and a missing source: three ways to fail the
    // source test.
    for (const sys::Value& other :
         {sys::Value(sys::Dictionary{{"source", "im"}}), sys::Value(sys::Dictionary{{"source", 1}}),
          sys::Value(sys::Dictionary{})}) {
        EXPECT_FALSE(PushManager::isVexro(other));
        PushManager::didReceiveRemoteNotification(other);
    }
    EXPECT_EQ(routed.size(), 1u);
    // The one handled notification is the launch payload; the three others were stopped before
    // reaching the client.
    EXPECT_EQ(client().handledNotifications().size(), 1u);
}

}  // namespace
