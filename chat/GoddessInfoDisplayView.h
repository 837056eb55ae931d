#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class Label;
}
class QYCircleImageView;
class UserInfo;

// The goddess's card that slides down over the top of a man's first chat with her (avatar and
// nickname; its badges and tag cloud come with the card's own work): two seconds after
// showAnimation it springs down, stays three seconds on the window, then shrinks towards the
// navigation bar's profile button and goes. Stopping ends it for good.
class GoddessInfoDisplayView : public sys::View {
public:
    static constexpr double kSlideSeconds = 0.5;
    static constexpr double kSlideDelaySeconds = 2.0;
    static constexpr double kStaySeconds = 3.0;
    // Where the card ends, in window coordinates: over the profile button.
    static sys::Rect parkedFrame() { return {280, 28, 30, 20}; }

    using sys::View::View;

    static sys::Size defaultSize() { return {320, 55}; }

    void setData(const UserInfo& goddess);
    // Slides the card down into the top of its superview.
    void showAnimation();
    // Ends the card: its animations stop and it leaves its superview.
    void stopAniamtion();

    bool isStop() const { return isStop_; }
    const std::shared_ptr<sys::Label>& nickname() const { return nickname_; }

protected:
    void afterInit() override;

private:
    void moveToWindow();

    std::shared_ptr<QYCircleImageView> headerIV_;
    std::shared_ptr<sys::Label> nickname_;
    bool isStop_ = false;
};
