#pragma once

#include <atomic>

#include "platform/foundation/Value.h"

namespace sys {

// Where the run loop reads time. The app uses the real clock; tests use a manual one so that
// "1.5 s later" is proved by advancing it, never by sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a timeline that only moves forward; timers are scheduled on it.
    virtual double now() const = 0;
    // The calendar date that corresponds to now().
    virtual Date date() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    double now() const override;
    Date date() const override;

private:
    double startWall_;
};

class ManualClock final : public Clock {
public:
    // 2023-11-14 22:13:20 UTC: a fixed, ordinary day for date-dependent tests.
    static constexpr double kDefaultStart = 1'700'000'000.0;

    explicit ManualClock(Date start = Date{kDefaultStart});
    double now() const override { return now_.load(); }
    Date date() const override { return Date{now_.load()}; }

    // Moves time forward by `seconds`, running the main run loop's work that falls due on the
    // way, in time order, each at its own due time.
    void advance(double seconds);
    // Jumps the calendar to `date` without running anything (time never moves back).
    void setDate(Date date);

private:
    std::atomic<double> now_;
};

}  // namespace sys
