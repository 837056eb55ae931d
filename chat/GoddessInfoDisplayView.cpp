#include "chat/GoddessInfoDisplayView.h"

#include "account/UserInfo.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYCircleImageView.h"

void GoddessInfoDisplayView::afterInit() {
    sys::View::afterInit();
    setBackgroundColor(sys::Color::whiteColor().withAlpha(0.95));
    headerIV_ = sys::View::make<QYCircleImageView>(sys::Rect{10, 7.5, 40, 40});
    addSubview(headerIV_);
    nickname_ = sys::View::make<sys::Label>(sys::Rect{60, 17.5, frame().size.width - 70, 20});
    nickname_->setFont(sys::Font::system(15));
    nickname_->setTextColor(sys::Color::black());
    addSubview(nickname_);
}

void GoddessInfoDisplayView::setData(const UserInfo& goddess) {
    nickname_->setText(goddess.nickName());
    headerIV_->setImageWithUrl(imageUrlAdjustWithType(goddess.avatarUrl(), 2),
                               sys::Image::named("placeHolder_header"));
}

void GoddessInfoDisplayView::showAnimation() {
    if (isStop_) return;
    sys::Animation::animate(kSlideSeconds, [this] {
        sys::Rect rect = frame();
        rect.origin.y = 0;
        setFrame(rect);
    });
}

void GoddessInfoDisplayView::stopAniamtion() {
    removeAllAnimations();
    isStop_ = true;
    removeFromSuperview();
}
