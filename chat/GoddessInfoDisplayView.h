#pragma once

#include <memory>

#include "ui/QYAnimationView.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class QYCircleImageView;
class UserInfo;

// The goddess's card that slides down over the top of a man's first chat with her: avatar,
// nickname, VIP mark, how many men she has recommended clothes to and her tags. Two seconds
// after showAnimation it springs down, moves onto the key window, stays three seconds, then
// shrinks towards the navigation bar's profile button and goes. Stopping ends it for good.
class GoddessInfoDisplayView : public QYAnimationView {
public:
    static constexpr double kSlideSeconds = 0.5;
    static constexpr double kSlideDelaySeconds = 2.0;
    static constexpr double kStaySeconds = 3.0;
    static constexpr const char* kVipImage = "icon_vip";
    // Where the card ends, in window coordinates: over the profile button.
    static sys::Rect parkedFrame() { return {280, 28, 30, 20}; }

    using QYAnimationView::QYAnimationView;

    static sys::Size defaultSize() { return {320, 55}; }

    void setData(const UserInfo& goddess);
    // Slides the card down into the top of its superview.
    void showAnimation();
    // Ends the card: its animations stop and it leaves its superview.
    void stopAniamtion();

    bool isStop() const { return isStop_; }
    const std::shared_ptr<sys::View>& bgView() const { return bgView_; }
    const std::shared_ptr<QYCircleImageView>& headerIV() const { return headerIV_; }
    const std::shared_ptr<sys::ImageView>& vipIV() const { return vipIV_; }
    const std::shared_ptr<sys::Label>& nickname() const { return nickname_; }
    const std::shared_ptr<sys::Label>& tuijianLabel() const { return tuijianLabel_; }
    const std::shared_ptr<sys::View>& starView() const { return starView_; }

    // A touch on the card does nothing.
    void touchesEnded(const std::vector<sys::Touch>& touches) override { (void)touches; }

protected:
    void afterInit() override;
    void layoutSubviews() override;

private:
    void moveToWindow();

    std::shared_ptr<sys::View> bgView_;
    std::shared_ptr<QYCircleImageView> headerIV_;
    std::shared_ptr<sys::ImageView> vipIV_;
    std::shared_ptr<sys::Label> nickname_;
    std::shared_ptr<sys::Label> tuijianLabel_;
    std::shared_ptr<sys::View> starView_;
    bool isStop_ = false;
};
