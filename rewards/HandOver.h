#pragma once

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

// When a kept payment was handed to a payment kit or the balance, and what its age allows. The
// age runs on the device's boot clock, which no setting of the phone's clock moves and which
// goes on across the app's restarts: a phone set a day back or forward asks exactly as long.
// The time the device itself was off is not on any boot clock: across a restart the age adds
// what the phone's clock moved since the entry was last counted (never less than nothing), so
// a phone left off for days stops re-sending, and the service's memory of a payment's nonce (a
// week) covers a clock set back meanwhile.
class HandOver {
public:
    // A kept order is asked at least this long: a question asked later whose answer does not
    // name it paid drops it.
    static constexpr double kAskedFor = 24 * 3600.0;
    // A balance payment whose answer was lost is sent again only this long, well inside the
    // week the service remembers its nonce: a re-send never meets a service that forgot it and
    // would charge it a second time.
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

    bool known() const { return !boot_.empty() || wallAt_ > 0; }
    // The same hand-over on this boot's clock, its age counted up to now. An entry of an
    // earlier version, which kept the phone's clock only, is read by that clock this once.
    HandOver seenAt(const Now& now) const;
    // Seconds since the hand-over as seenAt counts them.
    double age(const Now& now) const { return seenAt(now).counted_; }
    bool pastAsking(const Now& now) const { return age(now) >= kAskedFor; }
    bool mayResend(const Now& now) const { return age(now) < kResentFor; }

    friend bool operator==(const HandOver&, const HandOver&) = default;

private:
    // The boot the age is counted on, its clock's reading at the hand-over (moved back by what
    // was counted on an earlier boot), the age counted when last seen, the phone's clock at the
    // hand-over and when the age was last counted.
    std::string boot_;
    double bootAt_ = 0;
    double counted_ = 0;
    double wallAt_ = 0;
    double wallCounted_ = 0;
};
