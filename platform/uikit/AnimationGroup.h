#pragma once

#include <vector>

#include "platform/uikit/LayerAnimation.h"

namespace sys {

// Animations that run together on the group's timeline: a child's begin time is an offset
// into the group, and a child without a duration takes the group's.
class AnimationGroup : public LayerAnimation {
public:
    const std::vector<LayerAnimationPtr>& animations() const { return animations_; }
    void setAnimations(std::vector<LayerAnimationPtr> animations) {
        animations_ = std::move(animations);
    }

    std::optional<AnimationValue> valueAt(std::string_view keyPath, double elapsed) const override;
    bool animatesKeyPath(std::string_view keyPath) const override;

private:
    std::vector<LayerAnimationPtr> animations_;
};

}  // namespace sys
