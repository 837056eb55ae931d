/*
 * Works out where an animation stands at a given time and reports its start and stop. The time is
 * first folded into a single pass, taking fill mode, repeats and reversal into account, and then
 * eased.
 */
#include "platform/uikit/LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace sys {

void LayerAnimation::notifyDidStart() {
    // Keeps this object alive through both calls, in case the delegate drops the last other
    // reference to it.
    const auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->animationDidStart(*this);
    if (didStart_) didStart_(*this);
}

void LayerAnimation::notifyDidStop(bool finished) {
    const auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->animationDidStop(*this, finished);
    if (didStop_) didStop_(*this, finished);
}

double LayerAnimation::activeDuration() const {
    if (std::isinf(repeatCount_)) return kForever;
    const double pass = effectiveDuration() * (autoreverses_ ? 2 : 1);
    // A 2 s pass that autoreverses with a repeat count of 1.5 lasts 4 * 1.5 = 6 s.
    return pass * (repeatCount_ > 0 ? repeatCount_ : 1);
}

double LayerAnimation::applyTiming(MediaTimingFunction timing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (timing) {
        case MediaTimingFunction::Linear:
        case MediaTimingFunction::Default:
            return t;
        case MediaTimingFunction::EaseIn:
            return t * t;
        case MediaTimingFunction::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case MediaTimingFunction::EaseInEaseOut:
            return t * t * (3 - 2 * t);
    }
    return t;
}

std::optional<double> LayerAnimation::progressAt(double elapsed) const {
    const bool fillsBackwards = fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both;
    const bool fillsForwards = fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both;
    if (elapsed < 0) {
        if (!fillsBackwards) return std::nullopt;
        return applyTiming(timing_, 0);
    }
    const double active = activeDuration();
    const double pass = effectiveDuration();
    double local;
    if (elapsed >= active) {
        if (!fillsForwards) return std::nullopt;
        // A forward fill holds the position of the very end, however late it is asked.
        local = active;
    } else {
        local = elapsed;
    }
    // Position inside the current pass, reversing on odd half-cycles when autoreversing.
    const double cycle = autoreverses_ ? 2 * pass : pass;
    double inCycle = std::fmod(local, cycle);
    // fmod gives 0 here, the same as at the start; the full cycle makes a filled one-way animation
    // hold its last value instead of its first.
    if (local > 0 && inCycle == 0) inCycle = cycle;  // exactly at the end of a cycle
    // With a reversing 1 s pass, 1.5 s in gives 2 - 1.5 = 0.5, on the way back.
    double t =
        autoreverses_ ? (inCycle <= pass ? inCycle / pass : 2 - inCycle / pass) : inCycle / pass;
    return applyTiming(timing_, t);
}

std::optional<AnimationValue> LayerAnimation::valueAt(std::string_view keyPath,
                                                      double elapsed) const {
    (void)keyPath, (void)elapsed;
    return std::nullopt;
}

}  // namespace sys
