#include "rewards/HandOver.h"

#include <algorithm>

namespace {

constexpr const char* kWallKey = "handed_at";
constexpr const char* kBootKey = "handed_boot";
constexpr const char* kBootAtKey = "handed_boot_at";
constexpr const char* kSureKey = "handed_sure";
constexpr const char* kGapKey = "handed_gap";

}  // namespace

HandOver HandOver::at(const Now& now) {
    HandOver handed;
    handed.known_ = true;
    handed.boot_ = now.boot.boot;
    handed.bootAt_ = now.boot.seconds;
    handed.wallAt_ = now.wall;
    return handed;
}

HandOver HandOver::read(const sys::Value& entry) {
    HandOver handed;
    handed.wallAt_ = entry[kWallKey].asDouble();
    if (entry[kSureKey].isNone()) {
        // Kept by an earlier version, which counted the time the device was off on the phone's
        // clock: nothing in it is sure.
        handed.known_ = handed.wallAt_ > 0 || !entry[kBootKey].asString().empty();
        handed.gap_ = handed.known_;
        return handed;
    }
    handed.known_ = true;
    handed.boot_ = entry[kBootKey].asString();
    handed.bootAt_ = entry[kBootAtKey].asDouble();
    handed.sure_ = entry[kSureKey].asDouble();
    handed.gap_ = entry[kGapKey].asBool();
    return handed;
}

void HandOver::write(sys::Dictionary& entry) const {
    if (!known_) return;
    entry.set(kWallKey, wallAt_);
    entry.set(kBootKey, boot_);
    entry.set(kBootAtKey, bootAt_);
    entry.set(kSureKey, sure_);
    entry.set(kGapKey, gap_);
}

HandOver HandOver::seenAt(const Now& now) const {
    if (!known_) {
        // Kept before its hand-over was: the time until now went uncounted.
        HandOver seen = at(now);
        seen.gap_ = true;
        return seen;
    }
    HandOver seen = *this;
    if (!boot_.empty() && boot_ == now.boot.boot) {
        seen.sure_ = std::max(sure_, now.boot.seconds - bootAt_);
        return seen;
    }
    // Another boot, or one that cannot be told from another: what was counted stays counted,
    // the time since it was is unknown, and the count goes on on this boot's clock.
    seen.gap_ = true;
    seen.boot_ = now.boot.boot;
    seen.bootAt_ = now.boot.seconds - sure_;
    return seen;
}
