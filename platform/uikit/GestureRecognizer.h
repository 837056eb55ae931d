#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Object.h"
#include "platform/uikit/Touch.h"

namespace sys {

class View;
class GestureRecognizer;

enum class GestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
    Recognized = Ended,
};

// Optional answers; the defaults let every recogniser work alone.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer,
                                                     const Touch& touch) {
        (void)recognizer;
        (void)touch;
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer,
                                                                GestureRecognizer& other) {
        (void)recognizer;
        (void)other;
        return false;
    }
};

// Turns a touch sequence on its view (or a subview) into a gesture. Its actions run when the
// state becomes Began, Changed, Ended (= Recognized) or Cancelled.
class GestureRecognizer : public Object, public std::enable_shared_from_this<GestureRecognizer> {
public:
    using State = GestureRecognizerState;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    ~GestureRecognizer() override;

    // An action bound to an owner is skipped once the owner is gone.
    void addTarget(std::weak_ptr<const void> owner, Action action);
    void addAction(Action action);

    State state() const { return state_; }
    // Subclasses move the state as touches arrive; tests may set it to run the actions.
    void setState(State state);

    bool isEnabled() const { return enabled_; }
    // Disabling an active recogniser cancels it.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    std::shared_ptr<View> view() const { return view_.lock(); }
    // Set by View::addGestureRecognizer / removeGestureRecognizer.
    void setView(std::weak_ptr<View> view);

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

    // Where the gesture is (the last touch), in `view`'s coordinates (window when null).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touchCount_; }

    // Touch delivery (from EventDispatch).
    void touchesBegan(const std::vector<Touch>& touches);
    void touchesMoved(const std::vector<Touch>& touches);
    void touchesEnded(const std::vector<Touch>& touches);
    void touchesCancelled(const std::vector<Touch>& touches);
    // Back to Possible once a touch sequence is over and the gesture finished or failed.
    virtual void reset();

    // Has it taken the touches (began or recognised)?
    bool hasRecognized() const {
        return state_ == State::Began || state_ == State::Changed || state_ == State::Ended;
    }
    bool isFinished() const {
        return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed;
    }

protected:
    virtual void onTouchesBegan(const std::vector<Touch>& touches) { (void)touches; }
    virtual void onTouchesMoved(const std::vector<Touch>& touches) { (void)touches; }
    virtual void onTouchesEnded(const std::vector<Touch>& touches) { (void)touches; }
    virtual void onTouchesCancelled(const std::vector<Touch>& touches);
    // Moves to Began (continuous) or Ended (discrete) if the delegate agrees, else Failed.
    void beginIfAllowed(State state);
    Point lastWindowLocation() const { return location_; }

private:
    struct Target {
        bool bound;
        std::weak_ptr<const void> owner;
        Action action;
    };
    void track(const std::vector<Touch>& touches);

    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    Point location_;
    std::size_t touchCount_ = 0;
};

}  // namespace sys
