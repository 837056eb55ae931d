/*
 * Exercises the process-wide notification center through its public calls: order of delivery,
 * sender filter, weak owners, removal, nested posts and the thread check. Most tests register
 * callbacks that append a tag to `calls`, post, and compare the whole sequence, so a missing,
 * extra or misplaced call fails alike. Plain local integers serve as owners, since only their
 * addresses matter.
 */
#include "platform/foundation/NotificationCenter.h"

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainThread.h"
#include "testing/SandboxTest.h"

namespace {

using sys::Notification;
using sys::NotificationCenter;

class NotificationCenterTest : public testing::SandboxTest {
protected:
    static NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
    std::vector<std::string> calls;
    // The callback captures the fixture by pointer, so it must not run once the fixture is gone.
    NotificationCenter::Callback record(std::string tag) {
        return [this, tag](const Notification&) { calls.push_back(tag); };
    }
};

TEST_F(NotificationCenterTest, ObserversRunInOrderOfAdditionWithTheUserInfo) {
    int owner = 0;
    sys::Value seen;
    center().addObserver(&owner, "N", record("first"));
    center().addObserver(&owner, "Other", record("other"));
    center().addObserver(&owner, "N", [&](const Notification& n) {
        calls.push_back("second");
        seen = n.userInfo;
    });
    center().post("N", nullptr, sys::Value::dictionary({{"k", 1}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seen["k"].asInt(), 1);
}

TEST_F(NotificationCenterTest, SenderFilterMatchesOnlyThatObject) {
    const auto sender = std::make_shared<int>(1);
    const auto stranger = std::make_shared<int>(2);
    int owner = 0;
    center().addObserver(&owner, "N", record("filtered"), sender.get());
    center().addObserver(&owner, "N", record("any"));

    // The stranger and the post without an object each reach only "any"; the last post reaches
    // both observers in order of addition, which gives the four expected entries.
    center().post("N", stranger);
    center().post("N");
    center().post("N", sender);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "any", "filtered", "any"}));
}

TEST_F(NotificationCenterTest, ObserverOfAGoneOwnerIsSkippedAndForgotten) {
    auto owner = std::make_shared<int>(0);
    center().addObserver(std::weak_ptr<const void>(owner), "N", record("weak"));
    EXPECT_EQ(center().observerCount("N"), 1u);
    center().post("N");
    // Drops the only strong reference. The center holds the owner weakly, so the next post finds
    // it expired and adds no second "weak".
    owner.reset();
    center().post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"weak"}));
    EXPECT_EQ(center().observerCount("N"), 0u);
}

TEST_F(NotificationCenterTest, RemoveByOwnerByNameAndById) {
    int a = 0, b = 0;
    center().addObserver(&a, "N", record("a-N"));
    center().addObserver(&a, "M", record("a-M"));
    const auto id = center().addObserver(&b, "N", record("b-N"));
    center().addObserver(&b, "M", record("b-M"));

    // Takes out "a-N" by owner and name, and the next line takes out "b-N" by id. The post of "N"
    // then reaches nobody, while both "M" observers remain.
    center().removeObserver(&a, "N");
    center().removeObserver(id);
    center().post("N");
    center().post("M");
    EXPECT_EQ(calls, (std::vector<std::string>{"a-M", "b-M"}));

    calls.clear();
    center().removeObserver(&a);
    center().post("M");
    EXPECT_EQ(calls, (std::vector<std::string>{"b-M"}));
}

TEST_F(NotificationCenterTest, RemovalDuringAPostTakesEffectAtOnce) {
    int owner = 0, later = 0, added = 0;
    bool firstPost = true;
    center().addObserver(&owner, "N", [&](const Notification&) {
        calls.push_back("remover");
        // Without this guard the second post would register another "added-during-post" observer.
        if (!firstPost) return;
        firstPost = false;
        // `later` is already among the targets this post has copied, so only the second look at
        // the list keeps it from running. The observer added next is not among them and waits for
        // the following post.
        center().removeObserver(&later);
        center().addObserver(&added, "N", record("added-during-post"));
    });
    center().addObserver(&later, "N", record("removed"));
    center().post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    calls.clear();
    center().post("N");  // an observer added during a post joins from the next one
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added-during-post"}));
}

TEST_F(NotificationCenterTest, AnObserverMayPostFromItsCallback) {
    int owner = 0;
    center().addObserver(&owner, "outer", [&](const Notification&) {
        calls.push_back("outer");
        // The inner post runs to its end inside the outer callback, so "inner" is recorded before
        // the outer post returns.
        center().post("inner");
    });
    center().addObserver(&owner, "inner", record("inner"));
    center().post("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
}

// Its observers would run on the worker, beside the main thread's views and models: a build
// that checks thread affinity ends the process at the post instead, naming the notification.
TEST(NotificationCenterDeathTest, APostFromAWorkerThreadEndsTheProcess) {
    if (!sys::checksThreadAffinity()) GTEST_SKIP() << "this build checks no thread affinity";
    // This style starts the test program afresh for the child process instead of only forking it,
    // which suits a statement that creates a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([] { NotificationCenter::defaultCenter().post("FromAWorker"); });
            worker.join();
        },
        "the notification \"FromAWorker\" posted off the main thread");
}

}  // namespace
