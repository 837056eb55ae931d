/*
 * Keeps the shown user for a later touch; null is accepted, giving the image an empty address and
 * the touch nothing to open.
 */
#include "ui/UserHeaderView.h"

#include "account/UserInfo.h"
#include "ui/QYAvatarView.h"

void UserHeaderView::setUser(std::shared_ptr<UserInfo> user) {
    user_ = std::move(user);
    setImageWithUrl(user_ ? user_->avatarUrl() : std::string(),
                    sys::Image::named("placeHolder_header"));
}

void UserHeaderView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    if (user_ && !user_->userID().empty()) showProfileOfUser(*user_);
}
