#include "platform/foundation/RunLoop.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

// ---- Clocks

namespace {

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RealClock::RealClock() : startWall_(wallSeconds() - steadySeconds()) {}
double RealClock::now() const {
    return steadySeconds();
}
Date RealClock::date() const {
    return Date{startWall_ + steadySeconds()};
}
std::string RealClock::bootId(const std::string& file) {
    std::string id;
    std::ifstream(file) >> id;
    if (!id.empty()) return id;
    // Taken for the same boot, an empty id would stop the age of everything counted across a
    // restart of the device.
    Log::write("the boot id cannot be read from " + file +
               ": times since boot count as this launch's only");
    return "launch-" + Random::unguessableHex(16);
}

BootTime RealClock::sinceBoot() const {
    static const std::string boot = bootId("/proc/sys/kernel/random/boot_id");
    timespec since{};
    ::clock_gettime(CLOCK_BOOTTIME, &since);
    return {boot, static_cast<double>(since.tv_sec) + static_cast<double>(since.tv_nsec) / 1e9};
}

ManualClock::ManualClock(Date start) : now_(start.secondsSince1970) {}

void ManualClock::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    const double target = now_.load() + std::max(0.0, seconds);
    loop.runUntilIdle();
    while (auto due = loop.nextDueTime()) {
        if (*due > target) break;
        if (*due > now_.load()) now_.store(*due);
        loop.runUntilIdle();
    }
    now_.store(target);
    loop.runUntilIdle();
}

void ManualClock::setDate(Date date) {
    if (date.secondsSince1970 > now_.load()) now_.store(date.secondsSince1970);
}

// ---- RunLoop

RunLoop& RunLoop::main() {
    static NoDestructor<RunLoop> loop;
    return *loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<RealClock>()) {}

void RunLoop::post(Task task) {
    std::unique_lock lock(mutex_);
    ready_.push_back(std::move(task));
    wakeWaiter(lock);
}

void RunLoop::wakeWaiter(std::unique_lock<std::mutex>& lock) {
    const std::shared_ptr<Waiter> waiter = waiterWaits_ ? waiter_ : nullptr;
    lock.unlock();
    wake_.notify_all();
    if (waiter) waiter->wake();
}

RunLoop::TaskId RunLoop::postAfter(double seconds, Task task) {
    return postAt(now() + std::max(0.0, seconds), std::move(task));
}

RunLoop::TaskId RunLoop::postAt(double time, Task task) {
    std::unique_lock lock(mutex_);
    const TaskId id = nextId_++;
    delayed_.emplace(std::make_pair(time, id), std::move(task));
    delayedTimes_.emplace(id, time);
    wakeWaiter(lock);
    return id;
}

void RunLoop::cancel(TaskId id) {
    Task dropped;  // destroyed outside the lock: it may own things that post on destruction
    std::lock_guard lock(mutex_);
    auto found = delayedTimes_.find(id);
    if (found == delayedTimes_.end()) return;
    auto it = delayed_.find({found->second, id});
    if (it != delayed_.end()) {
        dropped = std::move(it->second);
        delayed_.erase(it);
    }
    delayedTimes_.erase(found);
}

const Clock& RunLoop::clock() const {
    std::lock_guard lock(mutex_);
    return *clock_;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::unique_lock lock(mutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
    // A loop waiting for a time on the old clock looks again.
    wakeWaiter(lock);
}

bool RunLoop::runOne() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (!ready_.empty()) {
            task = std::move(ready_.front());
            ready_.pop_front();
        } else if (!delayed_.empty() && delayed_.begin()->first.first <= clock_->now()) {
            auto it = delayed_.begin();
            task = std::move(it->second);
            delayedTimes_.erase(it->first.second);
            delayed_.erase(it);
        } else {
            return false;
        }
    }
    ++tasksRun_;
    if (task) task();
    return true;
}

void RunLoop::runUntilIdle() {
    // A bound keeps a task that re-posts itself forever from hanging the caller.
    for (int i = 0; i < 1'000'000 && runOne(); ++i) {
    }
}

std::optional<double> RunLoop::nextDueTime() const {
    std::lock_guard lock(mutex_);
    if (delayed_.empty()) return std::nullopt;
    return delayed_.begin()->first.first;
}

bool RunLoop::hasPendingWork() const {
    std::lock_guard lock(mutex_);
    return !ready_.empty() || !delayed_.empty();
}

void RunLoop::run() {
    // Work that never lets the loop rest still leaves the waiter (the window and its events: a
    // close request, a tap) a turn this often.
    constexpr auto kBusyTurn = std::chrono::milliseconds(100);
    auto lastTurn = std::chrono::steady_clock::now();
    for (;;) {
        // A stop takes effect after the task that asked for it: what the ending posts, or what
        // was ready behind it, never runs on a terminated application. A stop asked before
        // this run began (another thread's, say) ends it before it runs anything.
        bool busyTooLong = false;
        for (int i = 0; i < 1'000'000 && !isStopped() && runOne(); ++i) {
            if (i % 64 == 63 && std::chrono::steady_clock::now() - lastTurn >= kBusyTurn) {
                busyTooLong = true;
                break;
            }
        }
        std::unique_lock lock(mutex_);
        if (stopped_) {
            // Consumed by the run it ends: an outer run goes on, the next run waits again.
            stopped_ = false;
            return;
        }
        const bool due = !ready_.empty() ||
                         (!delayed_.empty() && delayed_.begin()->first.first <= clock_->now());
        if (due && waiter_ &&
            (busyTooLong || std::chrono::steady_clock::now() - lastTurn >= kBusyTurn)) {
            const std::shared_ptr<Waiter> waiter = waiter_;
            lock.unlock();
            waiter->wait(0.0);
            lastTurn = std::chrono::steady_clock::now();
            continue;
        }
        if (due) continue;
        std::optional<double> wait;
        if (!delayed_.empty()) wait = delayed_.begin()->first.first - clock_->now();
        if (waiter_) {
            const std::shared_ptr<Waiter> waiter = waiter_;
            waiterWaits_ = true;
            lock.unlock();
            waiter->wait(wait);
            lock.lock();
            waiterWaits_ = false;
        } else if (!wait) {
            wake_.wait(lock);
        } else {
            // Until the next task is due: a post, a stop or a new earlier task wakes it sooner.
            wake_.wait_for(lock, std::chrono::duration<double>(*wait));
        }
        lastTurn = std::chrono::steady_clock::now();
    }
}

bool RunLoop::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void RunLoop::stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    wakeWaiter(lock);
}

void RunLoop::setWaiter(std::shared_ptr<Waiter> waiter) {
    std::lock_guard lock(mutex_);
    waiter_ = std::move(waiter);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        if (!ready_.empty()) continue;
        const bool delayedDue = !delayed_.empty() && delayed_.begin()->first.first <= clock_->now();
        if (delayedDue) continue;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Wake for new posts, for the next delayed task on a real clock, and now and then in
        // case the clock is moved by another thread.
        const auto now = std::chrono::steady_clock::now();
        auto wakeAt = std::min(deadline, now + std::chrono::milliseconds(20));
        if (!delayed_.empty()) {
            const double untilDue = delayed_.begin()->first.first - clock_->now();
            wakeAt = std::min(wakeAt,
                              now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(untilDue)));
        }
        wake_.wait_until(lock, wakeAt);
    }
}

void RunLoop::resetForTesting() {
    std::deque<Task> ready;
    std::multimap<std::pair<double, TaskId>, Task> delayed;
    {
        std::lock_guard lock(mutex_);
        ready.swap(ready_);
        delayed.swap(delayed_);
        delayedTimes_.clear();
        stopped_ = false;
        clock_ = std::make_shared<RealClock>();
        waiter_ = nullptr;
    }
}

// ---- Timer

Timer::Timer(double interval, bool repeats, Callback callback)
    : interval_(interval), repeats_(repeats), callback_(std::move(callback)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback));
    timer->schedule(RunLoop::main().now() + std::max(0.0, interval));
    return timer;
}

void Timer::schedule(double at) {
    fireTime_ = at;
    // The loop holds the timer while it is scheduled.
    pending_ = RunLoop::main().postAt(at, unbound([self = shared_from_this()] {
                                          self->pending_ = 0;
                                          if (!self->valid_) return;
                                          self->fire();
                                      }));
}

void Timer::fire() {
    if (!valid_) return;
    auto keepAlive = shared_from_this();
    if (repeats_) {
        if (pending_ == 0) {
            // Stay on the original grid; a long pause never fires a burst of catch-ups.
            double next = fireTime_ + std::max(interval_, 0.0001);
            const double now = RunLoop::main().now();
            if (next <= now) next = now + std::max(interval_, 0.0001);
            schedule(next);
        }
    } else {
        invalidate();
    }
    if (callback_) callback_(*this);
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (pending_ != 0) {
        RunLoop::main().cancel(pending_);
        pending_ = 0;
    }
}

// ---- DispatchQueue

namespace {

// The queue whose thread this is, if any: such a thread cannot wait for its own queue's end.
thread_local const void* currentQueue = nullptr;

}  // namespace

// A queue's state and threads. The threads use it (not the queue object), and so does
// shutdownAll, which may find a queue at the moment its owner destroys it: whoever holds the
// core last frees it, once its threads have ended.
struct DispatchQueue::Core {
    explicit Core(unsigned count) : count(count) {}
    ~Core() { shutdown(); }

    // Starts the threads, unless they run (or the queue is shut down).
    void start() {
        std::lock_guard joined(joining);
        {
            std::lock_guard lock(mutex);
            if (!threads.empty() || stopping) return;
        }
        threads.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            threads.emplace_back([this] { work(); });
            // Named at once, so that a thread is known by its name even before it ran.
            ::pthread_setname_np(threads.back().native_handle(), kThreadName);
        }
    }

    bool onOwnThread() const { return currentQueue == this; }

    // False, without waiting, on one of the queue's own threads: it stops taking tasks and its
    // threads end once it is drained, but a thread cannot join itself (and waiting here for a
    // shutdown running elsewhere, which waits for this thread, would never end).
    bool shutdown() {
        if (onOwnThread()) {
            stop();
            Log::write("dispatch queue: shut down from its own thread, not joined");
            return false;
        }
        std::lock_guard joined(joining);  // a second caller waits for the first one's join
        stop();
        for (auto& t : threads) {
            if (t.joinable()) t.join();
        }
        threads.clear();
        return true;
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
    }

    void work() {
        currentQueue = this;
        for (;;) {
            BoundStep<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (tasks.empty()) return;  // stopping and drained
                task = std::move(tasks.front());
                tasks.pop_front();
                ++running;
            }
            task();
            task = nullptr;
            {
                std::lock_guard lock(mutex);
                --running;
                if (tasks.empty() && running == 0) idle.notify_all();
            }
        }
    }

    const unsigned count;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<BoundStep<void()>> tasks;
    std::size_t running = 0;
    // Set by a shutdown: the threads finish what is queued, then end; nothing more is taken.
    bool stopping = false;
    // Taken around starting and joining the threads.
    std::mutex joining;
    std::vector<std::thread> threads;
};

namespace {

// Every queue alive, in the order they were made; never destroyed, since static queues leave
// it at exit.
struct QueueRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<void>> queues;  // DispatchQueue::Core
    // Queues whose owner went on one of their own threads: stopped, their threads not joined
    // yet (shutdownAll does).
    std::vector<std::shared_ptr<void>> unjoined;  // DispatchQueue::Core
    bool closed = false;
};

QueueRegistry& queueRegistry() {
    static NoDestructor<QueueRegistry> registry;
    static const bool reopens =
        (TestReset::add([] { DispatchQueue::reopenAllForTesting(); }), true);
    (void)reopens;
    return *registry;
}

}  // namespace

DispatchQueue::DispatchQueue(Kind kind, unsigned threads) {
    unsigned count = 1;
    if (kind == Kind::Concurrent) {
        count = threads ? threads : std::max(2u, std::thread::hardware_concurrency());
    }
    core_ = std::make_shared<Core>(count);
    QueueRegistry& registry = queueRegistry();
    // Under the registry's lock: a queue made on another thread while shutdownAll runs is
    // either among those it stops, threads and all, or starts shut down.
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.queues, [](const auto& q) { return q.expired(); });
    registry.queues.push_back(core_);
    if (registry.closed) {
        std::lock_guard stop(core_->mutex);
        core_->stopping = true;
    } else {
        core_->start();
    }
}

DispatchQueue::~DispatchQueue() {
    if (core_->shutdown()) return;
    // Gone on one of its own threads: the core outlives the queue until its threads are joined.
    QueueRegistry& registry = queueRegistry();
    std::lock_guard lock(registry.mutex);
    registry.unjoined.push_back(std::move(core_));
}

bool DispatchQueue::async(BoundStep<void()> task) {
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->stopping) {
            core_->tasks.push_back(std::move(task));
            task = nullptr;
        }
    }
    // Dropped outside the lock: it may own things that queue work when they go.
    if (task) {
        task = nullptr;
        return false;
    }
    core_->wake.notify_one();
    return true;
}

void DispatchQueue::waitUntilIdle() {
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [this] { return core_->tasks.empty() && core_->running == 0; });
}

bool DispatchQueue::shutdown() {
    return core_->shutdown();
}

void DispatchQueue::shutdownAll() {
    QueueRegistry& registry = queueRegistry();
    std::vector<std::shared_ptr<Core>> alive;
    {
        std::lock_guard lock(registry.mutex);
        registry.closed = true;
        for (const auto& queue : registry.queues) {
            if (auto core = std::static_pointer_cast<Core>(queue.lock())) {
                alive.push_back(std::move(core));
            }
        }
        registry.unjoined.clear();  // among the alive ones
    }
    // Outside the lock: a task that is finishing may make or destroy a queue. Called from a
    // queue's thread, that queue is stopped but not joined (the next call joins it); the
    // others are.
    for (auto& core : alive) {
        if (core->shutdown()) continue;
        std::lock_guard lock(registry.mutex);
        registry.unjoined.push_back(std::move(core));
    }
}

void DispatchQueue::reopenAllForTesting() {
    QueueRegistry& registry = queueRegistry();
    std::vector<std::shared_ptr<void>> unjoined;
    {
        std::lock_guard lock(registry.mutex);
        unjoined.swap(registry.unjoined);
    }
    unjoined.clear();  // joined as they go: their queues are gone and stay shut
    std::vector<std::shared_ptr<Core>> alive;
    {
        std::lock_guard lock(registry.mutex);
        if (!registry.closed) return;
        registry.closed = false;
        for (const auto& queue : registry.queues) {
            if (auto core = std::static_pointer_cast<Core>(queue.lock())) {
                alive.push_back(std::move(core));
            }
        }
    }
    for (const auto& core : alive) {
        {
            std::lock_guard lock(core->mutex);
            core->stopping = false;
        }
        core->start();
    }
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue(Kind::Concurrent, 4);
    return queue;
}

}  // namespace sys
