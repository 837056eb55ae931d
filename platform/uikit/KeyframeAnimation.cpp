/*
 * Turns elapsed time into an interpolated value: progressAt supplies the eased position in the
 * pass, the key times pick the two frames around it, and AnimationValue::interpolate blends those.
 */
#include "platform/uikit/KeyframeAnimation.h"

namespace sys {

std::optional<AnimationValue> KeyframeAnimation::valueAt(std::string_view keyPath,
                                                         double elapsed) const {
    if (keyPath != keyPath_) return std::nullopt;
    const auto progress = progressAt(elapsed);
    if (!progress) return std::nullopt;
    std::vector<AnimationValue> pathFrames;
    for (const Point& p : path_) pathFrames.emplace_back(p);
    const std::vector<AnimationValue>& frames = path_.empty() ? values_ : pathFrames;
    if (frames.empty()) return std::nullopt;
    if (frames.size() == 1) return frames.front();
    const std::size_t n = frames.size();
    auto timeOf = [&](std::size_t i) {
        // Key times count only when there is one per frame; otherwise four frames sit at 0, 1/3,
        // 2/3 and 1.
        return keyTimes_.size() == n ? keyTimes_[i]
                                     : static_cast<double>(i) / static_cast<double>(n - 1);
    };
    const double t = *progress;
    if (t <= timeOf(0)) return frames.front();
    for (std::size_t i = 1; i < n; ++i) {
        const double t0 = timeOf(i - 1), t1 = timeOf(i);
        if (t <= t1) {
            // With key times 0, 0.2, 1 and progress 0.6, this is 0.4 / 0.8 = 0.5.
            const double local = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
            return AnimationValue::interpolate(frames[i - 1], frames[i], local);
        }
    }
    return frames.back();
}

}  // namespace sys
