#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/GestureRecognizer.h"

namespace sys {

// Begins once a finger has stayed down (within the allowable movement) for the minimum
// duration on the run loop's clock; then changes with each move and ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    void reset() override;

protected:
    void onTouchesBegan(const std::vector<Touch>& touches) override;
    void onTouchesMoved(const std::vector<Touch>& touches) override;
    void onTouchesEnded(const std::vector<Touch>& touches) override;
    void onTouchesCancelled(const std::vector<Touch>& touches) override;

private:
    void cancelTimer();

    double minimumDuration_ = 0.5;
    double allowableMovement_ = 10;
    Point start_;
    RunLoop::TaskId timer_ = 0;
};

}  // namespace sys
