/*
 * Sets up the nickname label and fills it, along with an avatar view, from one user; both methods
 * are static and keep nothing, so the caller owns the views between the calls.
 */
#include "homes/PersonBadge.h"

#include "account/UserInfo.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYCircleImageView.h"

std::shared_ptr<sys::Label> PersonBadge::makeNicknameLabel() {
    auto label = std::make_shared<sys::Label>();
    label->setFont(sys::Font::system(12));
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setBackgroundColor(sys::Color::clear());
    return label;
}

void PersonBadge::show(const UserInfo& user, QYCircleImageView& avatar, sys::Label& nickname) {
    // Type 2 picks the "-w150" size of the avatar.
    avatar.setImageWithUrl(imageUrlAdjustWithType(user.avatarUrl(), 2),
                           sys::Image::named("placeHolder_header"));
    nickname.setText(user.nickName());
}
