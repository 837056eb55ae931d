/*
 * Lays out an avatar on the left with text lines beside it, and opens the owner's profile on a
 * touch. The labels are created empty; their text comes from outside, while the stored user serves
 * only the touch.
 */
#include "wardrobe/FansInfoView.h"

#include "account/UserInfo.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"
#include "ui/QYCircleImageView.h"

FansInfoView::FansInfoView(sys::Rect frame) : sys::CollectionReusableView(frame) {}

void FansInfoView::afterInit() {
    sys::CollectionReusableView::afterInit();
    const double width = frame().width();
    constexpr double kRadius = 30;
    // Centres the avatar vertically: a height of 80 gives top 10, so it spans 10 to 70.
    const double top = frame().height() / 2 - kRadius;
    avatarView_ = sys::View::make<QYCircleImageView>(kRadius);
    avatarView_->setFrame({40 - kRadius, top, 2 * kRadius, 2 * kRadius});
    addSubview(avatarView_);
    const auto label = [this](sys::Rect rect, double size, sys::Color color) {
        auto made = std::make_shared<sys::Label>(rect);
        made->setFont(sys::Font::system(size));
        made->setTextColor(color);
        addSubview(made);
        return made;
    };
    const sys::Color grey = sys::Color::white(1.0 / 3);
    addressLabel_ = label({width - 110, top, 100, 12}, 10, grey);
    addressLabel_->setTextAlignment(sys::TextAlignment::Right);
    const double left = 40 + kRadius + 10;
    // At width 320 the nickname starts at 80 and is 130 wide, ending at 210 where the address
    // begins.
    nicknameLabel_ =
        label({left, top, width - 110 - left, 17}, 14, sys::Color::rgb255(0xFF, 0x64, 0xA5));
    styleLabel_ = label({left, top + 27, width - 10 - left, 12}, 10, grey);
    jobLabel_ = label({left, top + 49, width - 10 - left, 12}, 10, grey);
}

void FansInfoView::touchesEnded(const std::vector<sys::Touch>&) {
    // Without a user or an ID there is no profile to open, so the touch is dropped.
    if (!user_ || user_->userID().empty()) return;
    auto profile = sys::ViewController::make<NormalUserProfileVC>();
    profile->setUid(user_->userID());
    AppDelegate::pushOnRootNavigator(profile);
}
