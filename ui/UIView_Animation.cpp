/*
 * Builds basic animations from a type number and, if given a view, starts them there. The three
 * overloads form a chain: the shortest fills in the repeat settings, the next adds the animation
 * to the view and schedules the completion, and the last only builds. The completion hangs on a
 * separate delayed call, not on the animation's own end.
 */
#include "ui/UIView_Animation.h"

#include <array>

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"

std::optional<std::string> keyPathOfAnimationType(std::int64_t type) {
    // The position in this array is the type number, so reordering entries changes what existing
    // callers animate; new ones belong at the end.
    static constexpr std::array<const char*, 5> kKeyPaths{
        "position", "transform.scale", "transform.rotation.z", "bounds", "opacity"};
    // Checked while the number is still signed: cast first, -1 would become a huge index. With
    // five entries 4 passes and 5 does not.
    if (type < 0 || type >= static_cast<std::int64_t>(kKeyPaths.size())) return std::nullopt;
    return kKeyPaths[static_cast<std::size_t>(type)];
}

std::shared_ptr<sys::BasicAnimation> animationWithType(std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool autoreverses, bool removedOnCompletion,
                                                       std::uint64_t repeatCount) {
    // An unknown type still yields an animation object, so callers need not handle a missing
    // result.
    auto animation = sys::BasicAnimation::withKeyPath(keyPathOfAnimationType(type).value_or(""));
    animation->setFromValue(std::move(fromValue));
    animation->setToValue(std::move(toValue));
    animation->setDuration(duration);
    animation->setAutoreverses(autoreverses);
    // Holding the end value takes both settings: the animation must stay on the layer and also
    // fill forwards past its end.
    if (!removedOnCompletion) {
        animation->setRemovedOnCompletion(false);
        animation->setFillMode(sys::FillMode::Forwards);
    }
    // A float holds whole numbers exactly only up to 16,777,216; larger counts may be rounded.
    animation->setRepeatCount(static_cast<float>(repeatCount));
    return animation;
}

std::shared_ptr<sys::BasicAnimation> animationWithType(sys::View& view, std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool autoreverses, bool removedOnCompletion,
                                                       std::uint64_t repeatCount,
                                                       std::function<void()> completion) {
    auto animation = animationWithType(type, std::move(fromValue), std::move(toValue), duration,
                                       autoreverses, removedOnCompletion, repeatCount);
    view.addAnimation(animation);
    // Timed by one pass: with a duration of 0.5, autoreverse and 3 repeats, the completion is due
    // after 0.5 seconds although the animation plays for 3. An empty function schedules nothing.
    if (completion) postAfterInSession(duration, std::move(completion));
    return animation;
}

std::shared_ptr<sys::BasicAnimation> animationWithType(sys::View& view, std::int64_t type,
                                                       sys::AnimationValue fromValue,
                                                       sys::AnimationValue toValue, double duration,
                                                       bool removedOnCompletion,
                                                       std::function<void()> completion) {
    // A repeat count of 0 means no repeating, so the animation plays once.
    return animationWithType(view, type, std::move(fromValue), std::move(toValue), duration, false,
                             removedOnCompletion, 0, std::move(completion));
}
