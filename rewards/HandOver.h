#pragma once

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

// When a kept payment was handed to a payment kit or the balance, and what its age allows. The
// age is only what the device's boot clock counted (no setting of the phone's clock moves it;
// it counts the time the phone sleeps and goes on across the app's restarts): the time surely
// passed. A time no boot clock counted (the device off, a boot that cannot be told from
// another, an entry an earlier version kept) makes the age unknown from then on: the phone's
// clock cannot stand for it, since its owner may set it while the device is off, so the time
// surely passed stays as counted and the count goes on on the new boot's clock.
class HandOver {
public:
    // A kept order is asked at least this long, surely passed: a question asked later whose
    // answer does not name it paid drops it.
    static constexpr double kAskedFor = 24 * 3600.0;
    // A balance payment whose answer was lost is sent again as a payment only while its age is
    // known and under this, well inside the week the service remembers its nonce: a payment
    // sent again never meets a service that forgot it and would charge it a second time.
    // Older, or of an unknown age, it is only asked for by its nonce.
    static constexpr double kResentFor = 2 * 24 * 3600.0;

    // A reading of the device's two clocks.
    struct Now {
        sys::BootTime boot;
        // The phone's clock (seconds since 1970): kept beside the age for earlier versions.
        double wall = 0;
    };

    // Handed over now.
    static HandOver at(const Now& now);
    // As kept in a stored entry; an entry that holds no time is not handed over yet.
    static HandOver read(const sys::Value& entry);
    void write(sys::Dictionary& entry) const;

    bool known() const { return known_; }
    // The same hand-over on this boot's clock, counted up to now.
    HandOver seenAt(const Now& now) const;
    // Seconds surely passed since the hand-over, as seenAt counts them.
    double surelyPassed(const Now& now) const { return seenAt(now).sure_; }
    bool pastAsking(const Now& now) const { return surelyPassed(now) >= kAskedFor; }
    bool mayResend(const Now& now) const {
        const HandOver seen = seenAt(now);
        return !seen.gap_ && seen.sure_ < kResentFor;
    }

    friend bool operator==(const HandOver&, const HandOver&) = default;

private:
    // Whether there is a hand-over at all, the boot the age is counted on and its clock's
    // reading at the hand-over (moved back by what was counted on an earlier boot), the seconds
    // surely passed when last seen, whether a time no boot clock counted lies between, and the
    // phone's clock at the hand-over.
    bool known_ = false;
    std::string boot_;
    double bootAt_ = 0;
    double sure_ = 0;
    bool gap_ = false;
    double wallAt_ = 0;
};
