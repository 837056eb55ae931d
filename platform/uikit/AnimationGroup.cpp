#include "platform/uikit/AnimationGroup.h"

#include <algorithm>

namespace sys {

std::optional<AnimationValue> AnimationGroup::valueAt(std::string_view keyPath,
                                                      double elapsed) const {
    const auto progress = progressAt(elapsed);
    if (!progress) return std::nullopt;
    // The group's own timing maps its time; children see time inside one pass of the group.
    const double groupTime = *progress * effectiveDuration();
    std::optional<AnimationValue> value;
    for (const auto& child : animations_) {
        if (!child || !child->animatesKeyPath(keyPath)) continue;
        // Scaling the child's time makes a child without a duration span the group's.
        const double childDuration =
            child->duration() > 0 ? child->duration() : effectiveDuration();
        const double scale = child->effectiveDuration() / childDuration;
        if (auto v = child->valueAt(keyPath, (groupTime - child->beginTime()) * scale)) value = v;
    }
    return value;
}

bool AnimationGroup::animatesKeyPath(std::string_view keyPath) const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [&](const auto& a) { return a && a->animatesKeyPath(keyPath); });
}

}  // namespace sys
