/*
 * Builds the header from the top down: the fixed 80-high block, then the signature if there is
 * one, then the lower block inherited from the base. Each step hands on the y where the next
 * begins, and the last y becomes the height. Views are created once and refilled later, so
 * whatever depends on the user is set outside the creation branches.
 */
#include "homes/GoddessProfileHeaderView.h"

#include <algorithm>

#include "account/UserInfo.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"
#include "ui/StarModel.h"
#include "ui/UIView_Frame.h"

namespace {

constexpr double kBadgeSide = 50;
constexpr double kGenderMarkSide = 9;
constexpr double kTagsHeight = 30;

}  // namespace

std::shared_ptr<GoddessProfileHeaderView> GoddessProfileHeaderView::initWithUserInfo(
    std::shared_ptr<UserInfo> user, double width) {
    auto header = sys::View::make<GoddessProfileHeaderView>(sys::Rect{0, 0, width, 0});
    header->updateWithUserInfo(std::move(user), width);
    return header;
}

double GoddessProfileHeaderView::setupAvatarViewWithViewParent(sys::View& parent) {
    const double w = headerWidth();
    const UserInfo& user = *userInfo();
    if (!avatarView_) {
        // It sits at the parent's origin, so frames measured in either view agree. The tags rely
        // on this: they go into this view but take their place from the name label, a child of the
        // parent.
        avatarView_ = std::make_shared<sys::View>(sys::Rect{0, 0, w, kTopBlockHeight});
        parent.addSubview(avatarView_);
        levelImageView_ =
            std::make_shared<sys::ImageView>(sys::Rect{w - kBadgeSide, 0, kBadgeSide, kBadgeSide});
        avatarView_->addSubview(levelImageView_);
        nickNameLabel_ = std::make_shared<sys::Label>(sys::Rect{});
        nickNameLabel_->setFont(sys::Font::system(15));
        parent.addSubview(nickNameLabel_);
    }
    placeAvatar(*avatarView_, parent, 30, {40, 40}, 1);
    sys::setImageWithURL(levelImageView_, user.levelImage(), nullptr);

    // Leaves room for the gender mark and 30 of gaps, and never goes negative on a narrow header.
    // With the badge at 270 and an avatar ending at 50 this is 270 - 9 - 50 - 30 = 181.
    const double nameWidth =
        std::max(0.0, left(*levelImageView_) - kGenderMarkSide - right(*avatar_) - 30);
    nickNameLabel_->setText(user.nickName());
    const sys::Size fits = nickNameLabel_->sizeThatFits({nameWidth, 20});
    nickNameLabel_->setFrame({right(*avatar_) + 10, 15, std::min(fits.width, nameWidth), 20});
    placeGenderMark(parent);

    StarModel look;
    look.lineSpace = 5;
    look.interItemNumber = 1;
    look.height = 11;
    look.fontSize = 9;
    look.opaque = 0.7;
    fillTags(*avatarView_,
             {left(*nickNameLabel_), bottom(*nickNameLabel_) + 5,
              left(*levelImageView_) - right(*avatar_) - 20, kTagsHeight},
             look);
    return kTopBlockHeight;
}

void GoddessProfileHeaderView::setupUserInfoView(sys::View& parent) {
    const double w = headerWidth();
    const UserInfo& user = *userInfo();
    double y = setupAvatarViewWithViewParent(parent);
    const bool signed_ = !user.signature().empty();
    if (signed_) y += 2;
    if (!signatureLabel_) {
        signatureLabel_ = std::make_shared<sys::Label>(sys::Rect{10, y, w - 20, 0});
        signatureLabel_->setNumberOfLines(0);
        signatureLabel_->setFont(sys::Font::system(13));
        parent.addSubview(signatureLabel_);
    }
    signatureLabel_->setTextColor(user.gender() == 0 ? sys::Color::rgb255(255, 100, 165)
                                                     : sys::Color::black());
    signatureLabel_->setHidden(!signed_);
    if (signed_) {
        // The full width is restored before measuring, because sizeToFit may have narrowed the
        // label to an earlier text. A 16-high signature starts at 82 and moves y on to 100.
        signatureLabel_->setFrame({10, y, w - 20, 0});
        signatureLabel_->setText(user.signature());
        signatureLabel_->sizeToFit();
        y += height(*signatureLabel_) + 2;
    }
    y = layoutLowerBlock(parent, y, false);
    setHeight(parent, y);
}
