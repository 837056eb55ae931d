#pragma once

#include <memory>

#include "homes/UserProfileHeaderView.h"

// The header of a goddess's profile page: the profile header with a compact top block (a small
// avatar on the left, the name and gender mark beside it, her level badge in the top right
// corner, her tags under the name) in place of the centred one; no chat button, VIP mark or
// separator lines. The top block is built by the first update and filled by every update.
class GoddessProfileHeaderView : public UserProfileHeaderView {
public:
    static constexpr double kTopBlockHeight = 80;

    static std::shared_ptr<GoddessProfileHeaderView> initWithUserInfo(
        std::shared_ptr<UserInfo> user, double width);
    using UserProfileHeaderView::UserProfileHeaderView;

    // Builds the top block on the first call, fills it on every call; answers its height.
    double setupAvatarViewWithViewParent(sys::View& parent);

    const std::shared_ptr<sys::View>& avatarView() const { return avatarView_; }
    const std::shared_ptr<sys::ImageView>& levelImageView() const { return levelImageView_; }

protected:
    void setupUserInfoView(sys::View& parent) override;

private:
    std::shared_ptr<sys::View> avatarView_;
    std::shared_ptr<sys::ImageView> levelImageView_;
};
