#pragma once

#include "platform/uikit/GestureRecognizer.h"

namespace sys {

// Begins once a finger has moved 10 points, changes with every move and ends when it lifts.
// Translation and velocity are measured on the run loop's clock; a finger held still for more
// than kRestBeforeLift before it lifts ends with no velocity.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10;
    static constexpr double kRestBeforeLift = 0.1;

    using GestureRecognizer::GestureRecognizer;

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = touches; }

    // How far the finger moved since it went down (or since setTranslation), in `view`'s
    // coordinates (window coordinates when null).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the last move, in `view`'s coordinates.
    Point velocityInView(const View* view) const;

    void reset() override;

protected:
    void onTouchesBegan(const std::vector<Touch>& touches) override;
    void onTouchesMoved(const std::vector<Touch>& touches) override;
    void onTouchesEnded(const std::vector<Touch>& touches) override;

private:
    int minimumTouches_ = 1;
    Point start_;     // window coordinates
    Point current_;   // window coordinates
    Point velocity_;  // window points per second
    double lastTime_ = 0;
};

}  // namespace sys
