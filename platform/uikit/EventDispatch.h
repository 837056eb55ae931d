#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/View.h"

namespace sys {

// Delivers one finger's touches to a view tree, as the platform does: the hit view's
// recognisers and its ancestors' see the touches first; once one recognises, the others fail
// and (when it cancels touches in view) the view's touches are cancelled. Otherwise the hit
// view gets touchesBegan/Moved/Ended, which travel up the responder chain until a control or
// another responder handles them. Points are window coordinates (those of the tree's root).
//
// While the application ignores interaction events (Application::beginIgnoringInteractionEvents)
// touches are dropped: a new one hits nothing, and the moves and the lift of one already down
// are not delivered (it is cancelled when the next touch starts, or by touchCancel()).
class EventDispatch {
public:
    static EventDispatch& sharedInstance();

    // Starts a touch; returns the view that was hit (null: nothing under the point). A touch
    // still down is cancelled first.
    ViewPtr touchDown(const ViewPtr& root, Point windowPoint);
    void touchMove(Point windowPoint);
    void touchUp(Point windowPoint);
    void touchUp();
    void touchCancel();
    // Cancels the touch still down when it went down in `root`'s tree.
    void cancelTouchIn(const View& root);
    bool isTouching() const { return active_; }

    // A finger put down and lifted at the centre of `view` (in its tree). Returns the hit view.
    ViewPtr tap(const ViewPtr& view);
    // A quick stroke of `distance` points from the centre of `view`, in four moves.
    void swipe(const ViewPtr& view, SwipeDirection direction, double distance = 100);
    // A finger held on the centre of `view` for `seconds` on `clock`, then lifted.
    void longPress(const ViewPtr& view, ManualClock& clock, double seconds = 1);
    // A drag by `translation` from the centre of `view` in `steps` moves, `stepSeconds` apart.
    void pan(const ViewPtr& view, Point translation, ManualClock& clock, int steps = 4,
             double stepSeconds = 0.02);

    void resetForTesting();

private:
    EventDispatch();
    static bool ignoring();
    enum class Phase { Began, Moved, Ended, Cancelled };
    void deliver(Phase phase, Point windowPoint);
    template <typename Target>
    static void send(Target& target, Phase phase, const std::vector<Touch>& touches);
    void resolveRecognizers();
    std::vector<std::shared_ptr<GestureRecognizer>> collectRecognizers(const Touch& touch) const;
    void end();

    bool active_ = false;
    // Holds the touched tree for the length of the touch.
    ViewPtr root_;
    ViewPtr hitView_;
    Touch touch_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool viewBegan_ = false;
    bool viewCancelled_ = false;
    double lastTapTime_ = -1;
    Point lastTapPoint_;
    int lastTapCount_ = 0;
};

}  // namespace sys
