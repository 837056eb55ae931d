#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/foundation/BoundStep.h"
#include "platform/uikit/AnimationValue.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

namespace sys {

class View;

enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1u << 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

// View animations. The animations closure runs at once, so model values (frame, bounds,
// centre, transform, alpha, background colour) take their final state immediately; the
// completion runs on the main run loop when delay + duration have passed on the clock, with
// finished=false instead when the animation is removed from a view before then
// (View::removeAllAnimations). It runs then even when nothing was animated, so it is a delayed
// step like any other: a `sys::BoundStep`, which the app binds to the session it was made
// under and which then does nothing once that session has ended. A repeating animation never
// completes by itself. While it runs,
// the presentation values interpolate between the old and new state by the clock; layer
// animations on the view ("position", "bounds", "transform", "transform.scale",
// "transform.rotation.z", "opacity") are applied on top.
class Animation {
public:
    using Completion = BoundStep<void(bool finished)>;

    static void animate(double duration, double delay, unsigned options,
                        const std::function<void()>& animations, Completion completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        Completion completion = {});
    // The spring's motion is presented as an ease-out curve; timing and completion are as for
    // animate().
    static void animateWithSpring(double duration, double delay, double dampingRatio,
                                  double initialVelocity, unsigned options,
                                  const std::function<void()>& animations,
                                  Completion completion = {});
    // Runs `changes` so that no view animation records them.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // Now on the run loop's clock: the time base of LayerAnimation::beginTime.
    static double currentMediaTime();

    // What the view shows now.
    static Rect presentationFrame(const View& view);
    static Point presentationCenter(const View& view);
    static Rect presentationBounds(const View& view);
    static double presentationAlpha(const View& view);
    static AffineTransform presentationTransform(const View& view);
    static std::optional<Color> presentationBackgroundColor(const View& view);
    // The value the view's layer animations present for `keyPath`, if any runs (or is kept).
    static std::optional<AnimationValue> presentationValue(const View& view,
                                                           std::string_view keyPath);

    // Called by View before an animatable property changes.
    static bool isRecording();
    static void viewWillChange(View& view);
};

}  // namespace sys
