/*
 * Draws a one-line summary of the people linked to a user and opens their full list on a tap.
 * Setup places the fixed parts and a row of placeholder avatars; each update then swaps the
 * avatars for the user's own and rewrites the count. The record kept by the update also decides
 * which list the tap opens, so a tap before the first record does nothing.
 */
#include "homes/UserProfileFamilyView.h"

#include <algorithm>

#include "account/UserInfo.h"
#include "homes/GoddessFansVC.h"
#include "homes/MensGoddessVC.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYCircleImageView.h"
#include "ui/UIView_Frame.h"

UserProfileFamilyView::UserProfileFamilyView(sys::Rect frame) : sys::View(frame) {}

void UserProfileFamilyView::afterInit() {
    const double h = height(*this);
    const double r = width(*this);
    // The label has no width and no text, so its right edge is 0 and the avatars start from the
    // left. It must exist before avatarCentre is called, which measures from that edge.
    prefixLabel_ = std::make_shared<sys::Label>(sys::Rect{0, 0, 0, h - 3});
    prefixLabel_->setFont(sys::Font::system(14));
    prefixLabel_->setTextAlignment(sys::TextAlignment::Center);
    addSubview(prefixLabel_);
    for (std::size_t i = 0; i < kAvatarsShown; ++i) {
        auto avatar = std::make_shared<QYCircleImageView>(kAvatarRadius);
        avatar->setImageWithUrl("", sys::Image::named("placeHolder_header"));
        avatar->setCenter(avatarCentre(i));
        addSubview(avatar);
        avataArray_.push_back(std::move(avatar));
    }
    const auto arrow = sys::Image::named("RightArrow");
    arrowImageView_ =
        std::make_shared<sys::ImageView>(sys::Rect{{}, arrow ? arrow->size() : sys::Size{8, 13}});
    arrowImageView_->setImage(arrow);
    arrowImageView_->setCenter({r - width(*arrowImageView_) / 2 - 5, h / 2});
    addSubview(arrowImageView_);
    numLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    numLabel_->setFont(sys::Font::system(12));
    numLabel_->setTextColor(sys::Color::named("gray").value());
    addSubview(numLabel_);
    auto line = std::make_shared<sys::View>(sys::Rect{0, h - 3, r, 3});
    line->setBackgroundColor(sys::Color::black());
    addSubview(line);

    // The view owns the recognizer and the recognizer owns the closure, so a strong pointer here
    // would keep the view alive for ever.
    const std::weak_ptr<UserProfileFamilyView> weakSelf =
        std::static_pointer_cast<UserProfileFamilyView>(shared_from_this());
    addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer& tap) {
            const auto self = weakSelf.lock();
            if (self && tap.state() == sys::GestureRecognizerState::Ended)
                self->onCoverButtonClicked();
        }));
}

sys::Point UserProfileFamilyView::avatarCentre(std::size_t index) const {
    // Centres are 40 apart, which leaves 8 between avatars of radius 16: x = 20, 60, 100 and so
    // on. The 3 taken from the height is the rule at the bottom, so a row 50 high centres them at
    // 23.5.
    return {right(*prefixLabel_) + 20 + 40 * static_cast<double>(index), (height(*this) - 3) / 2};
}

void UserProfileFamilyView::updateWithUser(std::shared_ptr<UserInfo> user) {
    userInfo_ = std::move(user);
    for (const auto& avatar : avataArray_) avatar->removeFromSuperview();
    avataArray_.clear();
    // A null user leaves the row without avatars, while the count keeps its last text.
    if (!userInfo_) return;
    const auto& family = userInfo_->family();
    for (std::size_t i = 0; i < std::min(kAvatarsShown, family.size()); ++i) {
        auto avatar = std::make_shared<QYCircleImageView>(kAvatarRadius);
        avatar->setImageWithUrl(imageUrlAdjustWithType(family[i]->avatarUrl(), 2),
                                sys::Image::named("placeHolder_header"));
        avatar->setCenter(avatarCentre(i));
        addSubview(avatar);
        avataArray_.push_back(std::move(avatar));
    }
    // The count comes from the record's own number, not from the family list, so it can exceed the
    // avatars shown.
    const std::int64_t count =
        userInfo_->gender() == 0 ? userInfo_->buyer_num() : userInfo_->goddess_num();
    numLabel_->setText(std::to_string(count) + "人");
    numLabel_->sizeToFit();
    // Placed from the right after sizeToFit, so a longer number grows to the left and stays clear
    // of the arrow.
    setX(*numLabel_, width(*this) - 15 - width(*numLabel_));
    setCenterY(*numLabel_, centerY(*arrowImageView_));
}

void UserProfileFamilyView::onCoverButtonClicked() {
    if (!userInfo_) return;
    if (userInfo_->gender() == 0) {
        auto fans = sys::ViewController::make<GoddessFansVC>();
        fans->setUid(userInfo_->userID());
        fans->setGoddessName(userInfo_->nickName());
        AppDelegate::pushOnRootNavigator(fans);
    } else {
        auto goddesses = sys::ViewController::make<MensGoddessVC>();
        goddesses->setUid(userInfo_->userID());
        goddesses->setName(userInfo_->nickName());
        AppDelegate::pushOnRootNavigator(goddesses);
    }
}
