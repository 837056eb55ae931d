/*
 * Works out the animated value for a moment by blending between two end values.
 */
#include "platform/uikit/BasicAnimation.h"

namespace sys {

std::optional<AnimationValue> BasicAnimation::valueAt(std::string_view keyPath,
                                                      double elapsed) const {
    if (keyPath != keyPath_) return std::nullopt;
    const auto progress = progressAt(elapsed);
    if (!progress) return std::nullopt;
    std::optional<AnimationValue> to = to_;
    if (!to && from_ && by_) to = AnimationValue::add(*from_, *by_);
    // Without a from value both ends are the same, so the value stays at `to` throughout.
    const std::optional<AnimationValue> from = from_ ? from_ : to;
    if (!from || !to) return std::nullopt;
    return AnimationValue::interpolate(*from, *to, *progress);
}

}  // namespace sys
