#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/uikit/AnimationValue.h"
#include "platform/uikit/Object.h"

namespace sys {

class LayerAnimation;

enum class MediaTimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
enum class FillMode { Removed, Forwards, Backwards, Both };

class LayerAnimationDelegate {
public:
    virtual ~LayerAnimationDelegate() = default;
    virtual void animationDidStart(LayerAnimation& animation) { (void)animation; }
    // `finished` is false when the animation was removed before it ended.
    virtual void animationDidStop(LayerAnimation& animation, bool finished) {
        (void)animation, (void)finished;
    }
};

// An animation added to a view's layer (View::addAnimation). It changes no model value: it
// only decides what the layer presents while it runs. Its start and stop are reported on the
// main run loop at their times on the clock.
class LayerAnimation : public Object, public std::enable_shared_from_this<LayerAnimation> {
public:
    static constexpr double kDefaultDuration = 0.25;
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    // One pass; 0 means the default 0.25 s.
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    double effectiveDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }
    // 0: when added; otherwise an absolute time on the clock (Animation::currentMediaTime()).
    double beginTime() const { return beginTime_; }
    void setBeginTime(double time) { beginTime_ = time; }
    // Passes to play (fractions allowed); 0 plays once; kForever never ends.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool on) { autoreverses_ = on; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    MediaTimingFunction timingFunction() const { return timing_; }
    void setTimingFunction(MediaTimingFunction timing) { timing_ = timing; }

    std::shared_ptr<LayerAnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LayerAnimationDelegate> d) { delegate_ = std::move(d); }
    // Callbacks for owners that are not delegates; they run after the delegate's.
    void setDidStart(std::function<void(LayerAnimation&)> fn) { didStart_ = std::move(fn); }
    void setDidStop(std::function<void(LayerAnimation&, bool)> fn) { didStop_ = std::move(fn); }
    void notifyDidStart();
    void notifyDidStop(bool finished);

    // All passes and reversals; kForever for endless repetition.
    double activeDuration() const;
    // Where in one pass (0..1, after timing) the animation is `elapsed` seconds after its
    // begin; none when it shows nothing then (before the begin or after the end, unless
    // filled).
    std::optional<double> progressAt(double elapsed) const;
    // What it presents for `keyPath` `elapsed` seconds after its begin, if anything.
    virtual std::optional<AnimationValue> valueAt(std::string_view keyPath, double elapsed) const;
    virtual bool animatesKeyPath(std::string_view keyPath) const {
        (void)keyPath;
        return false;
    }

    static double applyTiming(MediaTimingFunction timing, double t);

private:
    double duration_ = 0;
    double beginTime_ = 0;
    double repeatCount_ = 0;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    MediaTimingFunction timing_ = MediaTimingFunction::Default;
    std::weak_ptr<LayerAnimationDelegate> delegate_;
    std::function<void(LayerAnimation&)> didStart_;
    std::function<void(LayerAnimation&, bool)> didStop_;
};

using LayerAnimationPtr = std::shared_ptr<LayerAnimation>;

}  // namespace sys
