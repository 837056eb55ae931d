#pragma once

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/GestureRecognizer.h"

namespace sys {

// Recognised when the required number of taps ends without the finger wandering; taps of a
// multi-tap gesture must follow each other within 0.35 s.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;

    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

    void reset() override;

protected:
    void onTouchesBegan(const std::vector<Touch>& touches) override;
    void onTouchesMoved(const std::vector<Touch>& touches) override;
    void onTouchesEnded(const std::vector<Touch>& touches) override;

private:
    void cancelTimeout();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    Point tapStart_;
    RunLoop::TaskId timeout_ = 0;
};

}  // namespace sys
