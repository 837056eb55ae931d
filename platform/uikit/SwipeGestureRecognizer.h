#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace sys {

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

// Recognised when a finger travels far enough in one of the allowed directions while staying
// close to that axis.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 30;

    using GestureRecognizer::GestureRecognizer;

    // A mask of SwipeDirection values; Right by default.
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void onTouchesBegan(const std::vector<Touch>& touches) override;
    void onTouchesMoved(const std::vector<Touch>& touches) override;
    void onTouchesEnded(const std::vector<Touch>& touches) override;

private:
    bool travelledFarEnough(Point p) const;

    unsigned direction_ = SwipeDirectionRight;
    int touchesRequired_ = 1;
    Point start_;
};

}  // namespace sys
