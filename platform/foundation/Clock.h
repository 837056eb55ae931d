#pragma once

#include <atomic>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

// Seconds since the device started, sleep included, and which start: no setting of the
// phone's clock moves it, and it goes on across the app's restarts (not the device's).
struct BootTime {
    std::string boot;
    double seconds = 0;
};

// Where the run loop reads time. The app uses the real clock; tests use a manual one so that
// "1.5 s later" is proved by advancing it, never by sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a timeline that only moves forward; timers are scheduled on it.
    virtual double now() const = 0;
    // The calendar date that corresponds to now(): the phone's setting, which its owner may
    // change at any time.
    virtual Date date() const = 0;
    // A clock that knows no boot counts on its own timeline.
    virtual BootTime sinceBoot() const { return {"timeline", now()}; }
};

class RealClock final : public Clock {
public:
    RealClock();
    double now() const override;
    Date date() const override;
    // CLOCK_BOOTTIME, and the kernel's id of this boot.
    BootTime sinceBoot() const override;
    // The boot id kept in `file`; when it cannot be read, an id of this launch alone, which no
    // other launch has: nothing counted before takes this boot's clock for its own.
    static std::string bootId(const std::string& file);

private:
    double startWall_;
};

class ManualClock final : public Clock {
public:
    // 2023-11-14 22:13:20 UTC: a fixed, ordinary day for date-dependent tests.
    static constexpr double kDefaultStart = 1'700'000'000.0;

    explicit ManualClock(Date start = Date{kDefaultStart});
    double now() const override { return now_.load(); }
    Date date() const override { return Date{now_.load() + dateOffset_.load()}; }
    // One boot, as long as the clock's time.
    BootTime sinceBoot() const override { return {"manual", now_.load()}; }

    // Moves time forward by `seconds`, running the main run loop's work that falls due on the
    // way, in time order, each at its own due time.
    void advance(double seconds);
    // Jumps the calendar to `date` without running anything (time never moves back).
    void setDate(Date date);
    // The phone's owner sets its clock `seconds` away from the true time (back when negative):
    // date() moves, time and sinceBoot() do not.
    void setDateOffset(double seconds) { dateOffset_.store(seconds); }

private:
    std::atomic<double> now_;
    std::atomic<double> dateOffset_{0};
};

}  // namespace sys
