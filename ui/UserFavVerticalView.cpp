/*
 * Builds a fixed column of avatars spread over the view's height and hands the base view an upward
 * direction and a one-avatar step. The avatars are created once, in the constructor, and
 * setUserInfos later only changes what they show. Positions and offset share avatarStep, so a
 * slide by one offset brings each avatar to its neighbour's place.
 */
#include "ui/UserFavVerticalView.h"

#include "account/UserInfo.h"
#include "ui/UserHeaderView.h"

UserFavVerticalView::UserFavVerticalView(sys::Rect frame) : QYAnimationView(frame) {
    setupView();
    setDireciton(kUp);
    setOffset(avatarStep());
}

double UserFavVerticalView::avatarStep() const {
    // Splits the height left over among the four gaps: at 190, (190 - 150) / 4 + 30 = 40, so the
    // tops are 0, 40, 80, 120 and 160 and the last avatar ends at 190. Below 150 the gap turns
    // negative and the avatars overlap.
    return (frame().height() - kAvatarCount * kAvatarSide) / (kAvatarCount - 1) + kAvatarSide;
}

void UserFavVerticalView::setupView() {
    const double x = (frame().width() - kAvatarSide) / 2;
    for (std::size_t i = 0; i < kAvatarCount; ++i) {
        auto avatar = sys::View::make<UserHeaderView>();
        avatar->setFrame({x, avatarStep() * static_cast<double>(i), kAvatarSide, kAvatarSide});
        avatar->setBorderColor(sys::Color::clear());
        avatar->setBorderWidth(1);
        addSubview(avatar);
        avatars_.push_back(std::move(avatar));
    }
}

void UserFavVerticalView::setUserInfos(const std::vector<std::shared_ptr<UserInfo>>& users) {
    // Stops at the shorter of the two lists, so users beyond the fifth are ignored.
    for (std::size_t i = 0; i < avatars_.size() && i < users.size(); ++i) {
        if (users[i] && !users[i]->avatarUrl().empty()) {
            avatars_[i]->setUser(users[i]);
        } else {
            // Also ends the download of the user it showed before, which would bring his
            // picture back.
            avatars_[i]->setImageWithUrl({}, nullptr);
        }
    }
}

void UserFavVerticalView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
}
