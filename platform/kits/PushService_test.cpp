/*
 * Checks that the push service keeps what it is given and that its notifications reach observers
 * on the main loop's thread even when they are raised on another. The fixture's loop() and clock()
 * let the tests decide when queued and delayed work runs, so nothing here waits in real time.
 */
#include "platform/kits/PushService.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/KitDemoMode.h"
#include "testing/SandboxTest.h"

namespace {

class PushServiceTest : public testing::SandboxTest {
protected:
    static sys::PushService& push() { return sys::PushService::shared(); }
};

// The service answers on a thread of its own; the app hears it on the main run loop, as every
// notification.
TEST_F(PushServiceTest, RecordsWhatTheAppAskedAndPostsOnTheMainRunLoop) {
    push().setup(sys::Dictionary{{"k", 1}}, "key");
    push().registerDeviceToken({0xab, 0xcd});
    push().handleRemoteNotification(sys::Dictionary{{"source", "vexro"}});
    EXPECT_TRUE(push().isStarted());
    EXPECT_EQ(push().deviceToken(), (sys::Data{0xab, 0xcd}));
    EXPECT_EQ(push().handledNotifications().size(), 1u);
    EXPECT_EQ(push().registrationID(), "");

    std::vector<std::thread::id> postedOn;
    sys::Value extras;
    auto& center = sys::NotificationCenter::defaultCenter();
    center.addObserver(this, sys::kPushServiceDidSetupNotification, [&](const sys::Notification&) {
        postedOn.push_back(std::this_thread::get_id());
    });
    center.addObserver(this, sys::kPushServiceDidReceiveMessageNotification,
                       [&](const sys::Notification& n) {
                           postedOn.push_back(std::this_thread::get_id());
                           extras = n.userInfo["extras"];
                       });
    // A second thread plays the service; otherwise the recorded thread ids could not tell a
    // hand-over from a direct call.
    std::thread service([] {
        push().finishSetup("rid-1");
        push().deliverCustomMessage(sys::Dictionary{{"type", "5"}});
    });
    service.join();
    // The id is stored within finishSetup() itself, so it is readable after the join, while both
    // notifications still wait in the loop.
    EXPECT_EQ(push().registrationID(), "rid-1");
    EXPECT_TRUE(postedOn.empty()) << "heard on the main run loop's next turn";
    loop().runUntilIdle();
    // Two entries, one for each notification, both with the id of the thread that ran the loop.
    EXPECT_EQ(postedOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
    EXPECT_EQ(extras["type"].asString(), "5");
}

TEST_F(PushServiceTest, TheDemoRegistersASecondAfterSetUp) {
    sys::KitDemoMode::setOn(true);
    push().setup({}, "key");
    // Stops at 0.99 seconds, just short of the delay; the next step reaches 1.01 and crosses it.
    clock().advance(sys::PushService::kDemoSetupDelay - 0.01);
    EXPECT_EQ(push().registrationID(), "");
    clock().advance(0.02);
    EXPECT_FALSE(push().registrationID().empty());
}

}  // namespace
