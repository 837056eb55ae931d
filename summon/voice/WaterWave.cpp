/*
 * Runs an endless ripple out of image views placed in a holder view, and clears it again. Neither
 * function keeps any state: the holder's own list of subviews is the only record of the rings, so
 * the holder should contain nothing that must outlive the ripple.
 */
#include "summon/voice/WaterWave.h"

#include <memory>

#include "platform/uikit/Animation.h"
#include "platform/uikit/AnimationGroup.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"

namespace {

constexpr int kRings = 3;
constexpr double kCycle = 1.8;
constexpr double kFadeIn = 0.3;

std::shared_ptr<sys::BasicAnimation> part(const char* keyPath, double from, double to, double begin,
                                          double duration) {
    auto animation = sys::BasicAnimation::withKeyPath(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setBeginTime(begin);
    animation->setDuration(duration);
    return animation;
}

}  // namespace

void waterWaveStart(sys::View& holder, sys::Rect ringFrame, double toScale) {
    const double now = sys::Animation::currentMediaTime();
    for (int i = 0; i < kRings; ++i) {
        auto ring = std::make_shared<sys::ImageView>(ringFrame);
        ring->setImage(sys::Image::named("WaterWave.png"));
        // Unseen until its cycle begins; the animation decides what shows from then on.
        ring->setAlpha(0);
        ring->setUserInteractionEnabled(false);
        auto group = std::make_shared<sys::AnimationGroup>();
        // Begin times here count from the start of the group: opacity rises over 0 to 0.3 s, then
        // falls over 0.3 to 1.8 s, while the scale grows through the whole cycle.
        group->setAnimations({part("opacity", 0, 1, 0, kFadeIn),
                              part("opacity", 1, 0, kFadeIn, kCycle - kFadeIn),
                              part("transform.scale", 1, toScale, 0, kCycle)});
        group->setDuration(kCycle);
        group->setRepeatCount(sys::LayerAnimation::kForever);
        group->setRemovedOnCompletion(false);
        // Ring 1 begins 0.6 s from now and ring 2 at 1.2 s.
        if (i > 0) group->setBeginTime(now + kCycle / kRings * i);
        ring->addAnimation(group);
        holder.addSubview(ring);
    }
}

void waterWaveEnd(sys::View& holder) {
    // A copy of the list, because each removal changes the holder's own.
    const auto rings = holder.subviews();
    for (const auto& ring : rings) ring->removeFromSuperview();
}
