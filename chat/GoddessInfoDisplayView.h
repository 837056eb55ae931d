#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class Label;
}
class QYCircleImageView;
class UserInfo;

// The goddess's card that slides down over the top of a man's first chat with her: avatar and
// nickname. The card's own timeline and tag cloud come with its later work; here it slides in
// once and leaves for good when stopped.
class GoddessInfoDisplayView : public sys::View {
public:
    static constexpr double kSlideSeconds = 0.5;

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
    std::shared_ptr<QYCircleImageView> headerIV_;
    std::shared_ptr<sys::Label> nickname_;
    bool isStop_ = false;
};
