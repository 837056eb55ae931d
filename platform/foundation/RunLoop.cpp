#include "platform/foundation/RunLoop.h"

#include <chrono>

#include "platform/foundation/NoDestructor.h"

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
    std::lock_guard lock(mutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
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
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(mutex_);
        if (stopped_) return;
        if (!ready_.empty()) continue;
        std::optional<double> wait;
        if (!delayed_.empty()) {
            wait = delayed_.begin()->first.first - clock_->now();
            if (*wait <= 0) continue;
        }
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
            wake_.wait_for(lock, std::chrono::duration<double>(std::min(*wait, 0.05)));
        }
    }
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
    pending_ = RunLoop::main().postAt(at, [self = shared_from_this()] {
        self->pending_ = 0;
        if (!self->valid_) return;
        self->fire();
    });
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

DispatchQueue::DispatchQueue(Kind kind, unsigned threads) {
    unsigned count = 1;
    if (kind == Kind::Concurrent) {
        count = threads ? threads : std::max(2u, std::thread::hardware_concurrency());
    }
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void DispatchQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void DispatchQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void DispatchQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping and drained
            task = std::move(tasks_.front());
            tasks_.pop_front();
            ++running_;
        }
        task();
        task = nullptr;
        {
            std::lock_guard lock(mutex_);
            --running_;
            if (tasks_.empty() && running_ == 0) idle_.notify_all();
        }
    }
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue(Kind::Concurrent, 4);
    return queue;
}

}  // namespace sys
