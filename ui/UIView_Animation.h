#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/AnimationValue.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/View.h"

// The layer key path of an animation type: 0 "position", 1 "transform.scale",
// 2 "transform.rotation.z", 3 "bounds", 4 "opacity"; none for any other type (such an
// animation shows nothing).
std::optional<std::string> keyPathOfAnimationType(std::int64_t type);

// Builds the animation of `type` between the two values and adds it to the view's layer.
// Without removedOnCompletion the layer keeps the end value. `completion` runs once on the
// main run loop `duration` seconds after the call, whatever the autoreverse and repeat
// settings.
std::shared_ptr<sys::BasicAnimation> animationWithType(sys::View& view, std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool autoreverses, bool removedOnCompletion,
                                                       std::uint64_t repeatCount,
                                                       std::function<void()> completion);
// Played once, without autoreverse.
std::shared_ptr<sys::BasicAnimation> animationWithType(sys::View& view, std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool removedOnCompletion,
                                                       std::function<void()> completion);
// The same animation, built only: added to no layer.
std::shared_ptr<sys::BasicAnimation> animationWithType(std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool autoreverses, bool removedOnCompletion,
                                                       std::uint64_t repeatCount);
