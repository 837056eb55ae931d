#include "chat/GoddessInfoDisplayView.h"

#include "account/UserInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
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
    const std::weak_ptr<GoddessInfoDisplayView> weakSelf = sys::sharedFrom(this);
    sys::RunLoop::main().postAfter(kSlideDelaySeconds, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self || self->isStop_) return;
        sys::Animation::animateWithSpring(
            kSlideSeconds, 0, 0.4, 1.0, 0,
            [&] {
                sys::Rect rect = self->frame();
                rect.origin.y += rect.size.height;
                self->setFrame(rect);
            },
            [weakSelf](bool) {
                if (const auto self = weakSelf.lock(); self && !self->isStop_) self->moveToWindow();
            });
    });
}

void GoddessInfoDisplayView::moveToWindow() {
    const auto window = sys::Application::shared().keyWindow();
    const auto parent = superview();
    if (!window || !parent) return;
    const sys::Rect onScreen = parent->convertRect(frame(), window.get());
    const auto self = sys::sharedFrom(this);
    removeFromSuperview();
    setFrame(onScreen);
    window->addSubview(self);
    const std::weak_ptr<GoddessInfoDisplayView> weakSelf = self;
    sys::RunLoop::main().postAfter(kStaySeconds, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self || self->isStop_) return;
        sys::Animation::animate(
            kSlideSeconds, [&] { self->setFrame(parkedFrame()); },
            [weakSelf](bool) {
                if (const auto self = weakSelf.lock()) self->removeFromSuperview();
            });
    });
}

void GoddessInfoDisplayView::stopAniamtion() {
    removeAllAnimations();
    isStop_ = true;
    removeFromSuperview();
}
