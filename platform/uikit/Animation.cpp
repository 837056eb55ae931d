/*
 * Turns changes made to views inside a closure into timed layer animations, and works out what a
 * view shows at the present moment. run() pushes a Recording on a shared stack; while the closure
 * runs, viewWillChange stores a view's state ahead of its first change. Afterwards the stored and
 * the new state become the two ends of a ViewPropertyAnimation added to the view. The presentation
 * functions start from the model values and overlay what the view's animations yield at its local
 * time. viewWillChange has to be called before the property is set, or the stored start would
 * already be the new value.
 */
#include "platform/uikit/Animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/LayerAnimation.h"
#include "platform/uikit/View.h"

namespace sys {

namespace {

// The view properties that animate together. A property added here also needs a place in
// modelState, which fills the fields by position, and in interpolate.
struct ViewState {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1;
    std::optional<Color> background;

    friend bool operator==(const ViewState&, const ViewState&) = default;
};

ViewState modelState(const View& view) {
    return {view.center(), view.bounds(), view.transform(), view.alpha(), view.backgroundColor()};
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

ViewState interpolate(const ViewState& a, const ViewState& b, double t) {
    ViewState out;
    out.center = {lerp(a.center.x, b.center.x, t), lerp(a.center.y, b.center.y, t)};
    out.bounds = {lerp(a.bounds.x(), b.bounds.x(), t), lerp(a.bounds.y(), b.bounds.y(), t),
                  lerp(a.bounds.width(), b.bounds.width(), t),
                  lerp(a.bounds.height(), b.bounds.height(), t)};
    const AffineTransform& p = a.transform;
    const AffineTransform& q = b.transform;
    out.transform = {lerp(p.a, q.a, t), lerp(p.b, q.b, t),   lerp(p.c, q.c, t),
                     lerp(p.d, q.d, t), lerp(p.tx, q.tx, t), lerp(p.ty, q.ty, t)};
    out.alpha = lerp(a.alpha, b.alpha, t);
    // Two colours blend; if either is unset there is nothing to blend, so the old background holds
    // until t reaches 1 and then switches.
    if (a.background && b.background) {
        out.background = AnimationValue::interpolate(*a.background, *b.background, t).asColor();
    } else {
        out.background = t >= 1 ? b.background : a.background;
    }
    return out;
}

// One animate() call: its completion runs once. Its timer holds it, so the completion runs even
// when every animated view is gone; an endless (repeating) one is held by its animations. A
// removed animation reports its stop on the run loop already, so finish(false) runs the
// completion at once.
class Transaction : public std::enable_shared_from_this<Transaction> {
public:
    explicit Transaction(Animation::Completion completion) : completion_(std::move(completion)) {}

    // The posted closure owns the transaction until it runs or is cancelled. shared_from_this
    // needs a shared_ptr owner, so create transactions with make_shared.
    void scheduleFinish(double seconds) {
        timer_ = RunLoop::main().postAfter(
            seconds, unbound([self = shared_from_this()] { self->finish(true); }));
    }
    void finish(bool finished) {
        if (done_) return;
        // Set before the completion runs, so a call to finish from inside it returns at the check
        // above.
        done_ = true;
        if (timer_) RunLoop::main().cancel(timer_);
        timer_ = 0;
        if (auto completion = std::move(completion_)) completion(finished);
    }

private:
    Animation::Completion completion_;
    RunLoop::TaskId timer_ = 0;
    bool done_ = false;
};

// The layer animation a view animation leaves on each view it changed.
class ViewPropertyAnimation : public LayerAnimation {
public:
    ViewPropertyAnimation(ViewState from, ViewState to)
        : from_(std::move(from)), to_(std::move(to)) {}

    // An empty result means the animation presents nothing at this time, and the caller keeps the
    // state it already has.
    std::optional<ViewState> stateAt(double elapsed) const {
        const auto progress = progressAt(elapsed);
        if (!progress) return std::nullopt;
        return interpolate(from_, to_, *progress);
    }

private:
    ViewState from_;
    ViewState to_;
};

// Collects the old states for one closure. It lives on the caller's stack and recordings() holds a
// bare pointer to it, so it must be popped before that function returns. The weak pointers in
// before let the closure drop a view; seen is used for comparing addresses only.
struct Recording {
    unsigned options = 0;
    bool suppressed = false;
    std::vector<std::pair<std::weak_ptr<View>, ViewState>> before;
    std::vector<const View*> seen;
};

std::vector<Recording*>& recordings() {
    static std::vector<Recording*> stack;
    return stack;
}

MediaTimingFunction curveOf(unsigned options) {
    // The curve sits in bits 16 to 19: AnimationOptionCurveEaseOut is 2u << 16, which shifts down
    // to 2. Zero and unknown values take the default.
    switch ((options >> 16) & 0xF) {
        case 1:
            return MediaTimingFunction::EaseIn;
        case 2:
            return MediaTimingFunction::EaseOut;
        case 3:
            return MediaTimingFunction::Linear;
        default:
            return MediaTimingFunction::EaseInEaseOut;
    }
}

ViewState presentationState(const View& view) {
    ViewState state = modelState(view);
    // Animations run on the layer's own clock (frozen while its speed is 0).
    const double local = view.localTime(RunLoop::main().now());
    for (const View::RunningAnimation& running : view.layerAnimations()) {
        const auto* animation = dynamic_cast<const ViewPropertyAnimation*>(running.animation.get());
        if (!animation) continue;
        // A later animation replaces the whole state, not just the properties that it changes.
        if (auto s = animation->stateAt(local - running.beginTime)) state = *s;
    }
    auto value = [&](std::string_view keyPath) {
        return Animation::presentationValue(view, keyPath);
    };
    // Read after the view animations, so a layer animation on the same property wins. A key path
    // with no value leaves the state alone.
    if (auto v = value("position")) state.center = v->asPoint();
    if (auto v = value("bounds")) state.bounds = v->asRect();
    if (auto v = value("transform")) state.transform = v->asTransform();
    if (auto v = value("transform.scale"))
        state.transform = AffineTransform::scale(v->asDouble(), v->asDouble());
    if (auto v = value("transform.rotation.z"))
        state.transform = AffineTransform::rotation(v->asDouble());
    if (auto v = value("opacity")) state.alpha = v->asDouble();
    return state;
}

void run(double duration, double delay, unsigned options, MediaTimingFunction timing,
         const std::function<void()>& animations, Animation::Completion completion) {
    Recording recording;
    recording.options = options;
    recordings().push_back(&recording);
    if (animations) animations();
    recordings().pop_back();

    auto transaction = std::make_shared<Transaction>(std::move(completion));
    const bool repeats = options & AnimationOptionRepeat;
    // Posted whether or not a view changed, and also for a zero duration. Negative times count as
    // 0: delay 0.2 and duration 0.3 finish after 0.5 s, delay -1 and duration 0.3 after 0.3 s.
    if (!repeats) transaction->scheduleFinish(std::max(0.0, delay) + std::max(0.0, duration));
    if (duration <= 0) return;

    const double begin = RunLoop::main().now() + std::max(0.0, delay);
    for (auto& [weakView, before] : recording.before) {
        auto view = weakView.lock();
        if (!view) continue;
        ViewState after = modelState(*view);
        // A property changed and then set back inside the closure ends up here, with nothing to
        // animate.
        if (after == before) continue;
        auto animation = std::make_shared<ViewPropertyAnimation>(before, after);
        animation->setDuration(duration);
        animation->setBeginTime(begin);
        animation->setTimingFunction(timing);
        // The model already holds the new values. Without this fill the view would show them
        // during the delay and jump back to the old state when the animation begins.
        animation->setFillMode(FillMode::Backwards);
        animation->setAutoreverses(options & AnimationOptionAutoreverse);
        if (repeats) {
            animation->setRepeatCount(LayerAnimation::kForever);
            // No timer was posted, so this strong reference is what keeps the transaction alive.
            animation->setDidStop([transaction](LayerAnimation&, bool finished) {
                if (!finished) transaction->finish(false);
            });
        } else {
            // Only a removal is acted on, because the timer reports the normal end. If several
            // views changed, the first removal completes the whole call and done_ turns later ones
            // into no-ops.
            animation->setDidStop(
                [weak = std::weak_ptr<Transaction>(transaction)](LayerAnimation&, bool finished) {
                    if (auto t = weak.lock(); t && !finished) t->finish(false);
                });
        }
        view->addAnimation(animation);
    }
}

}  // namespace

void Animation::animate(double duration, double delay, unsigned options,
                        const std::function<void()>& animations, Completion completion) {
    run(duration, delay, options, curveOf(options), animations, std::move(completion));
}

void Animation::animate(double duration, const std::function<void()>& animations,
                        Completion completion) {
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

// The curve bits in options have no effect here, since the timing function is passed directly.
void Animation::animateWithSpring(double duration, double delay, double dampingRatio,
                                  double initialVelocity, unsigned options,
                                  const std::function<void()>& animations, Completion completion) {
    (void)dampingRatio, (void)initialVelocity;
    run(duration, delay, options, MediaTimingFunction::EaseOut, animations, std::move(completion));
}

// The suppressed recording covers that of an enclosing animate() while `changes` runs; popping it
// lets the outer one record again.
void Animation::performWithoutAnimation(const std::function<void()>& changes) {
    Recording recording;
    recording.suppressed = true;
    recordings().push_back(&recording);
    if (changes) changes();
    recordings().pop_back();
}

double Animation::currentMediaTime() {
    return RunLoop::main().now();
}

// Also true inside performWithoutAnimation, which pushes a recording too.
bool Animation::isRecording() {
    return !recordings().empty();
}

void Animation::viewWillChange(View& view) {
    if (recordings().empty()) return;
    // With nested calls only the innermost recording takes the change.
    Recording& recording = *recordings().back();
    if (recording.suppressed) return;
    // Only the state before the first change counts: alpha going 1, 0.5, 0 in one closure animates
    // from 1.
    if (std::find(recording.seen.begin(), recording.seen.end(), &view) != recording.seen.end())
        return;
    auto weak = view.weak_from_this();
    if (weak.expired()) return;  // a view still being constructed has nothing to animate from
    recording.seen.push_back(&view);
    // With this option a new animation picks up from what is on screen. Half way through a linear
    // fade from 1 to 0 it starts at alpha 0.5, where the model value is already 0.
    const bool fromCurrent = recording.options & AnimationOptionBeginFromCurrentState;
    recording.before.emplace_back(weak, fromCurrent ? presentationState(view) : modelState(view));
}

Point Animation::presentationCenter(const View& view) {
    return presentationState(view).center;
}

Rect Animation::presentationBounds(const View& view) {
    return presentationState(view).bounds;
}

double Animation::presentationAlpha(const View& view) {
    return presentationState(view).alpha;
}

AffineTransform Animation::presentationTransform(const View& view) {
    return presentationState(view).transform;
}

std::optional<Color> Animation::presentationBackgroundColor(const View& view) {
    return presentationState(view).background;
}

Rect Animation::presentationFrame(const View& view) {
    const ViewState s = presentationState(view);
    // The transform acts around the anchor point, so the rectangle is laid out with the anchor at
    // the origin, transformed, then moved to the centre. Bounds of 100 by 100, anchor 0.5, 0.5 and
    // centre (50, 50) give (-50, -50, 100, 100), then (0, 0, 100, 100).
    const Point anchor{s.bounds.width() * view.layer().anchorPoint.x,
                       s.bounds.height() * view.layer().anchorPoint.y};
    const Rect local{-anchor.x, -anchor.y, s.bounds.width(), s.bounds.height()};
    return s.transform.apply(local).offsetBy(s.center.x, s.center.y);
}

std::optional<AnimationValue> Animation::presentationValue(const View& view,
                                                           std::string_view keyPath) {
    std::optional<AnimationValue> value;
    const double local = view.localTime(RunLoop::main().now());
    for (const View::RunningAnimation& running : view.layerAnimations()) {
        if (!running.animation->animatesKeyPath(keyPath)) continue;
        // The last animation with a value wins; one that yields none leaves an earlier value in
        // place.
        if (auto v = running.animation->valueAt(keyPath, local - running.beginTime)) value = v;
    }
    return value;
}

}  // namespace sys
