/*
 * Declares a reusable strip that keeps its user apart from the views showing him. The owner of the
 * strip fills the labels and avatar through the accessors and hands over the user separately for
 * the touch.
 */
#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class Label;
}
class QYCircleImageView;
class UserInfo;

// The strip above a fitting room's goods about the man who owns the room: avatar, nickname,
// city, style and occupation. A touch opens his profile.
class FansInfoView : public sys::CollectionReusableView {
public:
    // Leaves 10 points above and below the avatar, which is 60 high.
    static constexpr double kHeight = 80;

    explicit FansInfoView(sys::Rect frame);

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    // This and the label accessors give null until afterInit() has built the views.
    const std::shared_ptr<QYCircleImageView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<sys::Label>& styleLabel() const { return styleLabel_; }
    const std::shared_ptr<sys::Label>& jobLabel() const { return jobLabel_; }
    const std::shared_ptr<sys::Label>& addressLabel() const { return addressLabel_; }
    const std::shared_ptr<UserInfo>& user() const { return user_; }
    // Stores the pointer and redraws nothing; a null user turns the touch off.
    void setUser(std::shared_ptr<UserInfo> user) { user_ = std::move(user); }

protected:
    void afterInit() override;

private:
    std::shared_ptr<QYCircleImageView> avatarView_;
    std::shared_ptr<sys::Label> nicknameLabel_;
    std::shared_ptr<sys::Label> styleLabel_;
    std::shared_ptr<sys::Label> jobLabel_;
    std::shared_ptr<sys::Label> addressLabel_;
    std::shared_ptr<UserInfo> user_;
};
