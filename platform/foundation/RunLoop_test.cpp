#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/UnboundStep.h"
#include "testing/SandboxTest.h"
#include "testing/ThreadWakeUps.h"

namespace {

using RunLoopTest = testing::SandboxTest;

TEST_F(RunLoopTest, DelayedWorkFiresInTimeOrderOnlyWhenDue) {
    std::vector<std::string> order;
    loop().postAfter(1.5, sys::unbound([&] { order.push_back("1.5"); }));
    loop().postAfter(0.5, sys::unbound([&] { order.push_back("0.5"); }));
    loop().post(sys::unbound([&] { order.push_back("now"); }));

    clock().advance(1.49);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "0.5"}));
    clock().advance(0.01);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "0.5", "1.5"}));
}

// An unreadable or empty boot id names this launch alone: taken for the same boot as another
// empty one, everything counted on the boot clock before a restart of the device stopped aging.
TEST_F(RunLoopTest, ABootIdThatCannotBeReadNamesThisLaunchAlone) {
    const auto file = [&](const char* name, const char* text) {
        const auto path = sandbox() / name;
        std::ofstream(path) << text;
        return path.string();
    };
    EXPECT_EQ(sys::RealClock::bootId(file("boot_id", "3f2a-77\n")), "3f2a-77");
    for (const std::string& unreadable : {file("empty", ""), (sandbox() / "missing").string()}) {
        SCOPED_TRACE(unreadable);
        const std::string launch = sys::RealClock::bootId(unreadable);
        EXPECT_FALSE(launch.empty());
        EXPECT_NE(sys::RealClock::bootId(unreadable), launch) << "another launch's";
    }
}

TEST_F(RunLoopTest, WorkScheduledByDelayedWorkSeesItsOwnDueTime) {
    std::vector<double> firedAt;
    const double start = clock().now();
    loop().postAfter(1, sys::unbound([&] {
                         firedAt.push_back(clock().now() - start);
                         loop().postAfter(
                             1, sys::unbound([&] { firedAt.push_back(clock().now() - start); }));
                     }));
    clock().advance(5);
    EXPECT_EQ(firedAt, (std::vector<double>{1, 2}));
}

TEST_F(RunLoopTest, CancelledWorkNeverRuns) {
    bool ran = false;
    const auto id = loop().postAfter(1, sys::unbound([&] { ran = true; }));
    loop().cancel(id);
    clock().advance(2);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOnItsGridUntilInvalidated) {
    int fired = 0;
    auto timer = sys::Timer::scheduled(1.0, true, sys::unbound([&](sys::Timer& t) {
                                           if (++fired == 3) t.invalidate();
                                       }));
    clock().advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiring) {
    int fired = 0;
    auto timer = sys::Timer::scheduled(2.0, false, sys::unbound([&](sys::Timer&) { ++fired; }));
    clock().advance(1.9);
    EXPECT_TRUE(timer->isValid());
    clock().advance(0.2);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, BackgroundResultsComeBackThroughPost) {
    sys::DispatchQueue queue;
    std::atomic<int> computed{0};
    int delivered = 0;
    for (int i = 1; i <= 3; ++i) {
        queue.async(sys::unbound([&, i] {
            computed += i;
            loop().post(sys::unbound([&, i] { delivered += i; }));
        }));
    }
    ASSERT_TRUE(loop().runUntil([&] { return delivered == 6; }));
    EXPECT_EQ(computed.load(), 6);
}

TEST_F(RunLoopTest, SerialQueueKeepsOrder) {
    sys::DispatchQueue queue;
    std::vector<int> seen;
    for (int i = 0; i < 50; ++i) queue.async(sys::unbound([&seen, i] { seen.push_back(i); }));
    queue.waitUntilIdle();
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

// Waits as a window system would: until woken, whatever the limit (the manual clock never
// runs out), and tells another thread once it waits.
class BlockingWaiter : public sys::RunLoop::Waiter {
public:
    std::vector<std::optional<double>> waits;  // the loop's thread only
    int wakes = 0;

    void wait(std::optional<double> seconds) override {
        std::unique_lock lock(mutex_);
        waits.push_back(seconds);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return woken_; });
        woken_ = waiting_ = false;
    }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ++wakes;
        changed_.notify_all();
    }
    void awaitWaiting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool woken_ = false;
};

TEST_F(RunLoopTest, AWaiterSleepsUntilTheNextDueWorkAndAPostFromAnotherThreadWakesIt) {
    const auto waiter = std::make_shared<BlockingWaiter>();
    loop().setWaiter(waiter);
    loop().postAfter(5, sys::unbound([] {}));
    bool ran = false;
    loop().post(sys::unbound([&] {
        loop().post(
            sys::unbound([] {}));  // posted on the loop's own thread: nobody waits, nothing to wake
    }));
    std::thread poster([&] {
        waiter->awaitWaiting();
        loop().post(sys::unbound([&] {
            ran = true;
            loop().stop();
        }));
    });
    loop().run();
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(waiter->waits, (std::vector<std::optional<double>>{5.0}));
    EXPECT_EQ(waiter->wakes, 1);
}

TEST_F(RunLoopTest, StopFromAnotherThreadWakesAWaiterWithNothingDue) {
    const auto waiter = std::make_shared<BlockingWaiter>();
    loop().setWaiter(waiter);
    std::thread stopper([&] {
        waiter->awaitWaiting();
        loop().stop();
    });
    loop().run();
    stopper.join();
    EXPECT_EQ(waiter->waits, (std::vector<std::optional<double>>{std::nullopt}));
}

TEST_F(RunLoopTest, WithoutAWaiterTheLoopSleepsUntilItsNextTaskIsDue) {
    // A loop of its own on the real clock, run by a thread whose waits are counted from its
    // first wait to the task due 0.6 s later: it sleeps through the span and wakes once, when
    // the task is due (a 50 ms cap on each wait would wait a dozen times). Preemptions by other
    // work on a busy machine are not counted: they are not the loop's own wake-ups.
    sys::RunLoop headless;
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t before = 0;
    std::optional<std::uint64_t> after;
    headless.post(sys::unbound([&] {
        std::lock_guard lock(mutex);
        before = ::testing::waitsOf("headless-loop");
        headless.postAfter(0.6, sys::unbound([&] {
                               std::lock_guard lock(mutex);
                               after = ::testing::waitsOf("headless-loop");
                               headless.stop();
                               changed.notify_all();
                           }));
    }));
    std::thread runner([&] {
        ::pthread_setname_np(::pthread_self(), "headless-loop");
        headless.run();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return after.has_value(); });
    }
    runner.join();
    // The wait itself and the wake when the task is due may each be counted once.
    EXPECT_LE(*after - before, 2u);
}

TEST_F(RunLoopTest, AStopTakesEffectAfterTheTaskThatAskedForIt) {
    std::vector<std::string> order;
    loop().post(sys::unbound([&] {
        order.push_back("stop");
        loop().stop();
        loop().post(sys::unbound([&] { order.push_back("posted by the ending"); }));
    }));
    loop().post(sys::unbound([&] { order.push_back("ready behind it"); }));
    loop().run();
    EXPECT_EQ(order, (std::vector<std::string>{"stop"}));
    loop().runUntilIdle();
    EXPECT_EQ(order.size(), 3u) << "the rest stays queued";
}

TEST_F(RunLoopTest, AStopAskedBeforeTheRunEndsThatRunAtOnceAndOnlyThatRun) {
    // Asked on the loop's own thread, and from another thread before the run began (as a
    // window's close may come before the loop waits).
    for (const bool fromAnotherThread : {false, true}) {
        std::vector<std::string> order;
        loop().post(sys::unbound([&] {
            order.push_back("ready");
            loop().stop();
        }));
        if (fromAnotherThread) {
            std::thread([&] { loop().stop(); }).join();
        } else {
            loop().stop();
        }
        loop().run();
        ASSERT_TRUE(order.empty()) << "from another thread: " << fromAnotherThread;
        EXPECT_FALSE(loop().isStopped()) << "the run it ended took the stop";
        loop().run();  // waits again, until the task's own stop
        EXPECT_EQ(order, (std::vector<std::string>{"ready"}));
    }
}

TEST_F(RunLoopTest, AStopEndsTheInnermostRunAndTheOuterOneGoesOn) {
    std::vector<std::string> order;
    loop().post(sys::unbound([&] {
        loop().post(sys::unbound([&] {
            order.push_back("inner");
            loop().stop();
        }));
        loop().run();
        order.push_back("inner run ended");
        loop().post(sys::unbound([&] {
            order.push_back("outer goes on");
            loop().stop();
        }));
    }));
    loop().run();
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "inner run ended", "outer goes on"}));
}

TEST_F(RunLoopTest, AShutDownQueueFinishesWhatIsQueuedAndEndsItsThreads) {
    const auto before = ::testing::threadSwitches().size();
    sys::DispatchQueue queue(sys::DispatchQueue::Kind::Concurrent, 3);
    EXPECT_EQ(::testing::threadSwitches().size(), before + 3);
    std::atomic<int> done = 0;
    for (int i = 0; i < 20; ++i) queue.async(sys::unbound([&] { ++done; }));
    queue.shutdown();
    EXPECT_EQ(done, 20) << "what was queued is finished";
    EXPECT_EQ(::testing::threadSwitches().size(), before) << "and the threads are gone";
    bool dropped = false;
    auto marker = std::shared_ptr<int>(new int(0), [&](int* p) {
        dropped = true;
        delete p;
    });
    EXPECT_FALSE(queue.async(sys::unbound([marker = std::move(marker), &done] { ++done; })));
    EXPECT_TRUE(dropped) << "a task queued after the shutdown is dropped unrun";
    queue.waitUntilIdle();
    EXPECT_EQ(done, 20);
    queue.shutdown();  // nothing the second time
}

TEST_F(RunLoopTest, ShutdownAllStopsEveryQueueAndTheQueuesMadeAfterIt) {
    sys::DispatchQueue::global();
    sys::DispatchQueue own;
    std::atomic<int> done = 0;
    sys::DispatchQueue::global().async(sys::unbound([&] { ++done; }));
    own.async(sys::unbound([&] { ++done; }));
    sys::DispatchQueue::shutdownAll();
    EXPECT_EQ(done, 2);
    for (const auto& thread : ::testing::threadSwitches()) {
        EXPECT_NE(thread.name, sys::DispatchQueue::kThreadName) << "thread " << thread.tid;
    }
    sys::DispatchQueue late;
    late.async(sys::unbound([&] { ++done; }));
    late.waitUntilIdle();
    EXPECT_EQ(done, 2) << "a queue made after the end runs nothing";

    sys::DispatchQueue::reopenAllForTesting();
    sys::DispatchQueue::global().async(sys::unbound([&] { ++done; }));
    sys::DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(done, 3);
}

// A queue cannot wait for its own threads: asked on one of them (a task ending its queue or
// every queue, or the queue's owner going with a task) the shutdown is refused at once and
// logged, the queue takes no more tasks, and shutdownAll from elsewhere still ends them.
TEST_F(RunLoopTest, AQueueShutDownOnItsOwnThreadIsRefusedAndShutdownAllStillEndsIt) {
    enum class Way { TaskEndsItsQueue, TaskEndsEveryQueue, OwnerGoesWithItsTask };
    // Tells when it goes, after the queue declared below it.
    struct Told {
        std::function<void()> tell;
        ~Told() {
            if (tell) tell();
        }
    };
    struct Owner {
        explicit Owner(std::function<void()> tell) : told{std::move(tell)} {}
        Told told;
        sys::DispatchQueue queue;
    };
    for (const Way way :
         {Way::TaskEndsItsQueue, Way::TaskEndsEveryQueue, Way::OwnerGoesWithItsTask}) {
        SCOPED_TRACE(static_cast<int>(way));
        const sys::Log::Capture log;
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool finished = false;
        std::optional<bool> answer;
        const auto tell = [&] {
            std::lock_guard lock(mutex);
            finished = true;
            changed.notify_all();
        };
        const bool ownerGoes = way == Way::OwnerGoesWithItsTask;
        auto owner = std::make_shared<Owner>(ownerGoes ? std::function<void()>(tell) : nullptr);
        sys::DispatchQueue& queue = owner->queue;
        queue.async(sys::unbound([&, keep = ownerGoes ? owner : nullptr] {
            if (way == Way::TaskEndsItsQueue) {
                const bool joined = queue.shutdown();
                std::lock_guard lock(mutex);
                answer = joined;
            } else if (way == Way::TaskEndsEveryQueue) {
                sys::DispatchQueue::shutdownAll();
            } else {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return released; });  // then this task holds the last
            }
            if (!ownerGoes) tell();
        }));
        if (ownerGoes) {
            owner.reset();
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        }
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return finished; });
        }
        EXPECT_TRUE(log.contains("shut down from its own thread, not joined"));
        if (way == Way::TaskEndsItsQueue) {
            EXPECT_EQ(answer, false);
        }
        if (owner) {
            EXPECT_FALSE(owner->queue.async(sys::unbound([] {}))) << "it takes no more tasks";
        }
        sys::DispatchQueue::shutdownAll();
        for (const auto& thread : ::testing::threadSwitches()) {
            EXPECT_NE(thread.name, sys::DispatchQueue::kThreadName) << "thread " << thread.tid;
        }
        owner.reset();
        sys::DispatchQueue::reopenAllForTesting();
    }
}

// Queues made on other threads (a task making a cache) while shutdownAll runs: each is either
// among those it stops or starts shut down; none keeps a thread.
TEST_F(RunLoopTest, AQueueMadeWhileShutdownAllRunsKeepsNoThread) {
    const auto queueThreads = [] {
        std::size_t n = 0;
        for (const auto& thread : ::testing::threadSwitches()) {
            n += thread.name == sys::DispatchQueue::kThreadName;
        }
        return n;
    };
    for (int round = 0; round < 30; ++round) {
        std::vector<std::unique_ptr<sys::DispatchQueue>> made;
        std::atomic<bool> go = false;
        std::thread maker([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 20; ++i) {
                made.push_back(
                    std::make_unique<sys::DispatchQueue>(sys::DispatchQueue::Kind::Concurrent, 2));
            }
        });
        go = true;
        sys::DispatchQueue::shutdownAll();
        maker.join();
        ASSERT_EQ(queueThreads(), 0u) << "round " << round;
        made.clear();
        sys::DispatchQueue::reopenAllForTesting();
    }
}

}  // namespace
