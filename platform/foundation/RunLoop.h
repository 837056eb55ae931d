#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Clock.h"

namespace sys {

// The main thread's loop: posted work, delayed work and timers, on the time of its Clock.
// post() and postAfter() may be called from any thread; everything runs on the loop's thread.
// What it runs is a `BoundStep`: the app's steps are bound to their session or named lasting
// (account/SessionSteps.h), the platform's own are made with sys::unbound.
class RunLoop {
public:
    using Task = BoundStep<void()>;
    using TaskId = std::uint64_t;

    // How the loop's thread waits while nothing is ready. Without one it waits on the loop's own
    // condition; a window system whose events arrive elsewhere waits for both in one place.
    class Waiter {
    public:
        virtual ~Waiter() = default;
        // On the loop's thread, nothing ready: returns after `seconds` (none: no limit), or
        // sooner once wake() was called (also when that came before the wait began). While
        // work keeps coming without a rest, it is also called now and then with 0 seconds,
        // to take what has arrived and return at once.
        virtual void wait(std::optional<double> seconds) = 0;
        // From any thread: work arrived while the loop waits.
        virtual void wake() = 0;
    };

    static RunLoop& main();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void post(Task task);
    // Runs `task` once `seconds` have passed on the clock. The id cancels it.
    TaskId postAfter(double seconds, Task task);
    // Runs at an absolute time on the clock's timeline.
    TaskId postAt(double time, Task task);
    void cancel(TaskId id);

    const Clock& clock() const;
    double now() const { return clock().now(); }
    Date date() const { return clock().date(); }
    void setClock(std::shared_ptr<Clock> clock);

    // Runs until stop() is called, waiting for work in between: with nothing ready it sleeps
    // until the next delayed task is due (on a real clock) or work is posted, however far
    // ahead that task is. A stop takes effect once the task that is running has returned;
    // the tasks still ready then stay queued.
    void run();
    // Ends the innermost run, or, asked while none runs, the next run before it runs anything.
    // The stop is consumed by the run it ends.
    void stop();
    // A stop is asked and no run has ended for it yet.
    bool isStopped() const;
    // Runs work until `done` holds, waiting (in real time, at most `timeoutSeconds`) for
    // worker threads to post results. Delayed work fires only when due on the clock.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10);
    // Runs everything that is ready now, including what that work posts, then returns.
    void runUntilIdle();
    // The clock time of the earliest delayed task, if any.
    std::optional<double> nextDueTime() const;
    bool hasPendingWork() const;
    // How many tasks the loop has run so far (read on the loop's thread): while it stays the
    // same, no work of the loop ran.
    std::uint64_t tasksRun() const { return tasksRun_; }

    // The waiter run() uses from now on; none: the loop's own condition.
    void setWaiter(std::shared_ptr<Waiter> waiter);

    // Drops all pending work and the waiter and returns to the real clock.
    void resetForTesting();

private:
    // Runs one ready task; false when none was ready.
    bool runOne();
    // Called after work was queued: wakes a waiter that waits.
    void wakeWaiter(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> ready_;
    std::multimap<std::pair<double, TaskId>, Task> delayed_;
    std::map<TaskId, double> delayedTimes_;
    TaskId nextId_ = 1;
    bool stopped_ = false;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Waiter> waiter_;
    bool waiterWaits_ = false;
    std::uint64_t tasksRun_ = 0;
};

// A timer on the main run loop. The loop keeps a scheduled timer alive until it is invalidated
// (or, for a one-shot timer, has fired); owners hold it to invalidate it when they go away.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = BoundStep<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Clock time of the next firing.
    double fireTime() const { return fireTime_; }
    // Fires now, out of schedule (a one-shot timer is then invalid).
    void fire();

    Timer(double interval, bool repeats, Callback callback);

private:
    void schedule(double at);

    double interval_;
    bool repeats_;
    Callback callback_;
    bool valid_ = true;
    double fireTime_ = 0;
    RunLoop::TaskId pending_ = 0;
};

// Background work: a serial queue runs one task at a time in order, a concurrent one spreads
// tasks over its threads. Results go back to the main thread with RunLoop::main().post().
// Destroying a queue finishes the tasks already queued.
//
// The end of the process stops every queue explicitly (shutdownAll): each finishes what is
// queued (the files the caches write) and its threads end before main returns, so none runs
// while the statics are destroyed.
class DispatchQueue {
public:
    enum class Kind { Serial, Concurrent };

    // The name of the queues' threads (as /proc/<pid>/task/<tid>/comm shows it).
    static constexpr const char* kThreadName = "dispatch-queue";

    explicit DispatchQueue(Kind kind = Kind::Serial, unsigned threads = 0);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Queues the task. Once the queue is shut down the task is dropped unrun: false then.
    bool async(BoundStep<void()> task);
    // Blocks until every task queued so far has finished (for shutdown and tests).
    void waitUntilIdle();
    // Finishes the tasks already queued, then ends the queue's threads; true once they have
    // ended. Tasks queued afterwards are dropped. Nothing more happens the second time.
    // From one of the queue's own threads (a task, or the queue's owner going there) it
    // cannot wait for them: it answers false at once and logs it; the threads end once the
    // queue is drained, and a shutdown from elsewhere (shutdownAll) joins them.
    bool shutdown();

    // The process's end: every queue alive shuts down, in the order they were made, and every
    // queue made afterwards starts shut down.
    static void shutdownAll();
    // Tests (a reset registered for TestReset): the queues shutdownAll stopped start again.
    static void reopenAllForTesting();

    // The shared concurrent background queue.
    static DispatchQueue& global();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace sys
