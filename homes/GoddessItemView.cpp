#include "homes/GoddessItemView.h"

#include "account/UserInfo.h"
#include "homes/GoddessProfileVC.h"
#include "homes/PersonBadge.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "ui/QYCircleImageView.h"

GoddessItemView::GoddessItemView(sys::Rect frame) : sys::View(frame) {
    avatar_ = std::make_shared<QYCircleImageView>(sys::Rect{10, 10, 40, 40});
    addSubview(avatar_);
    nicknameLabel_ = PersonBadge::makeNicknameLabel();
    nicknameLabel_->setFrame({0, 55, frame.width(), 20});
    addSubview(nicknameLabel_);
}

void GoddessItemView::afterInit() {
    sys::View::afterInit();
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer& tap) {
            if (const auto self = std::static_pointer_cast<GoddessItemView>(weakSelf.lock()))
                self->onTap(tap);
        }));
}

void GoddessItemView::setUserInfo(std::shared_ptr<UserInfo> user) {
    userInfo_ = std::move(user);
    if (userInfo_) PersonBadge::show(*userInfo_, *avatar_, *nicknameLabel_);
}

void GoddessItemView::onTap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended || !userInfo_) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(userInfo_->userID());
    AppDelegate::pushOnRootNavigator(profile);
}
