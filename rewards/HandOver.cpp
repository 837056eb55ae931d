#include "rewards/HandOver.h"

#include <algorithm>

namespace {

constexpr const char* kWallKey = "handed_at";
constexpr const char* kBootKey = "handed_boot";
constexpr const char* kBootAtKey = "handed_boot_at";
constexpr const char* kCountedKey = "handed_age";
constexpr const char* kWallCountedKey = "handed_age_at";

}  // namespace

HandOver HandOver::at(const Now& now) {
    HandOver handed;
    handed.boot_ = now.boot.boot;
    handed.bootAt_ = now.boot.seconds;
    handed.wallAt_ = now.wall;
    handed.wallCounted_ = now.wall;
    return handed;
}

HandOver HandOver::read(const sys::Value& entry) {
    HandOver handed;
    handed.wallAt_ = entry[kWallKey].asDouble();
    handed.boot_ = entry[kBootKey].asString();
    handed.bootAt_ = entry[kBootAtKey].asDouble();
    handed.counted_ = entry[kCountedKey].asDouble();
    handed.wallCounted_ =
        entry[kWallCountedKey].isNone() ? handed.wallAt_ : entry[kWallCountedKey].asDouble();
    return handed;
}

void HandOver::write(sys::Dictionary& entry) const {
    entry.set(kWallKey, wallAt_);
    entry.set(kBootKey, boot_);
    entry.set(kBootAtKey, bootAt_);
    entry.set(kCountedKey, counted_);
    entry.set(kWallCountedKey, wallCounted_);
}

HandOver HandOver::seenAt(const Now& now) const {
    if (!known()) return at(now);
    HandOver seen = *this;
    seen.wallCounted_ = now.wall;
    if (boot_ == now.boot.boot) {
        seen.counted_ = std::max(counted_, now.boot.seconds - bootAt_);
        return seen;
    }
    // Another boot: what was counted on the last stays counted, and the time since, the device
    // being off included, is what the phone's clock moved (a clock set back adds nothing). An
    // earlier version's entry has only the phone's clock to tell its age, read once.
    seen.counted_ = boot_.empty() ? std::max(0.0, now.wall - wallAt_)
                                  : counted_ + std::max(0.0, now.wall - wallCounted_);
    seen.boot_ = now.boot.boot;
    seen.bootAt_ = now.boot.seconds - seen.counted_;
    return seen;
}
