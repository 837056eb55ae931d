#include "chat/GoddessInfoDisplayView.h"

#include <algorithm>
#include "account/SessionSteps.h"
#include "account/UserInfo.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/Window.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYCircleImageView.h"
#include "ui/StarView.h"

namespace {

constexpr double kTextLeft = 60;

}  // namespace

void GoddessInfoDisplayView::afterInit() {
    QYAnimationView::afterInit();
    setBackgroundColor(sys::Color::clear());
    setClipsToBounds(false);
    bgView_ = sys::View::make<sys::View>(bounds());
    bgView_->setBackgroundColor(sys::Color::whiteColor().withAlpha(0.95));
    bgView_->setClipsToBounds(true);
    bgView_->layer().shadowColor = sys::Color::black();
    bgView_->layer().shadowOpacity = 0.5;
    bgView_->layer().shadowRadius = 3;
    bgView_->layer().shadowOffset = {0, 3};
    addSubview(bgView_);

    headerIV_ = sys::View::make<QYCircleImageView>(sys::Rect{10, 7.5, 40, 40});
    bgView_->addSubview(headerIV_);
    nickname_ = sys::View::make<sys::Label>(sys::Rect{kTextLeft, 8, 0, 18});
    nickname_->setFont(sys::Font::system(15));
    nickname_->setTextColor(sys::Color::black());
    bgView_->addSubview(nickname_);
    vipIV_ = sys::View::make<sys::ImageView>(sys::Image::named(kVipImage));
    vipIV_->setHidden(true);
    bgView_->addSubview(vipIV_);
    tuijianLabel_ = sys::View::make<sys::Label>(sys::Rect{kTextLeft, 32, 0, 12});
    tuijianLabel_->setTextColor(*sys::Color::fromHex("888888"));
    bgView_->addSubview(tuijianLabel_);
    starView_ = sys::View::make<sys::View>(sys::Rect{kTextLeft, 32, 0, 12});
    bgView_->addSubview(starView_);
    setNeedsLayout();
}

void GoddessInfoDisplayView::layoutSubviews() {
    QYAnimationView::layoutSubviews();
    bgView_->setFrame(bounds());
    nickname_->sizeToFit();
    nickname_->setFrame({kTextLeft, 8, nickname_->frame().size.width, 18});
    const sys::Size vip = vipIV_->image() ? vipIV_->image()->size() : sys::Size{16, 12};
    vipIV_->setFrame({nickname_->frame().maxX() + 5, 11, vip.width, vip.height});
    tuijianLabel_->sizeToFit();
    tuijianLabel_->setFrame({kTextLeft, 32, tuijianLabel_->frame().size.width, 12});
    const double tagsLeft = tuijianLabel_->frame().maxX();
    starView_->setFrame({tagsLeft, 32, std::max(0.0, bounds().size.width - tagsLeft - 10), 12});
}

void GoddessInfoDisplayView::setData(const UserInfo& goddess) {
    headerIV_->setImageWithUrl(imageUrlAdjustWithType(goddess.avatarUrl(), 2),
                               sys::Image::named("placeHolder_header"));
    nickname_->setText(goddess.nickName());
    vipIV_->setHidden(!goddess.isVIP());
    if (goddess.buyer_num() < 1) {
        tuijianLabel_->setAttributedText(std::nullopt);
        tuijianLabel_->setText("");
    } else {
        const std::string number = std::to_string(goddess.buyer_num());
        const std::string text = "帮" + number + "男生推荐过衣服  ";
        sys::AttributedString attributed(text, sys::Font::system(9));
        attributed.setColor(sys::Color::rgb255(255, 100, 165),
                            {sys::TextRange::utf16Length(text.substr(0, text.find(number))),
                             sys::TextRange::utf16Length(number)});
        tuijianLabel_->setAttributedText(attributed);
    }
    setNeedsLayout();
    layoutIfNeeded();

    while (!starView_->subviews().empty()) {
        const sys::ViewPtr last = starView_->subviews().back();
        last->removeFromSuperview();
    }
    const sys::Value& tags = goddess.tags();
    if (tags.isArray() && !tags.asArray()->empty()) {
        std::vector<std::string> words;
        for (const sys::Value& tag : *tags.asArray()) {
            if (tag.isString()) words.push_back(tag.asString());
        }
        auto model = std::make_shared<StarModel>();
        model->opaque = 0.7;
        model->height = 11;
        model->fontSize = 8;
        model->interItemSpace = 2;
        starView_->addSubview(
            sys::View::make<StarView>(starView_->bounds(), std::move(words), model));
    }
}

void GoddessInfoDisplayView::showAnimation() {
    const std::weak_ptr<GoddessInfoDisplayView> weakSelf = sys::sharedFrom(this);
    postAfterInSession(kSlideDelaySeconds, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self || self->isStop_) return;
        sys::Animation::animateWithSpring(
            kSlideSeconds, 0, 0.4, 1.0, 0,
            [&] {
                sys::Rect rect = self->frame();
                rect.origin.y += rect.size.height;
                self->setFrame(rect);
            },
            inSession([weakSelf](bool) {
                if (const auto self = weakSelf.lock(); self && !self->isStop_) self->moveToWindow();
            }));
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
    postAfterInSession(kStaySeconds, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self) return;
        sys::Animation::animate(
            kSlideSeconds,
            [&] {
                self->setFrame(parkedFrame());
                self->layoutIfNeeded();
            },
            inSession([weakSelf](bool) {
                if (const auto self = weakSelf.lock()) self->removeFromSuperview();
            }));
    });
}

void GoddessInfoDisplayView::stopAniamtion() {
    removeAllAnimations();
    isStop_ = true;
    removeFromSuperview();
}
