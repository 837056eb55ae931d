#pragma once

#include <memory>
#include <vector>

#include "ui/QYAnimationView.h"

class UserHeaderView;
class UserInfo;

// A column of five avatars of the users who liked an item, sliding up by one avatar step.
class UserFavVerticalView : public QYAnimationView {
public:
    static constexpr std::size_t kAvatarCount = 5;
    static constexpr double kAvatarSide = 30;

    explicit UserFavVerticalView(sys::Rect frame);

    // Avatar i shows user i when that user has an avatar URL; otherwise its picture is cleared
    // (a download still running for it is dropped).
    // Avatars past the users are left as they are.
    void setUserInfos(const std::vector<std::shared_ptr<UserInfo>>& users);

    const std::vector<std::shared_ptr<UserHeaderView>>& avatars() const { return avatars_; }

    // A touch beside the avatars does nothing (the panel does not close itself).
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    void setupView();
    // The distance from one avatar's top to the next.
    double avatarStep() const;

    std::vector<std::shared_ptr<UserHeaderView>> avatars_;
};
