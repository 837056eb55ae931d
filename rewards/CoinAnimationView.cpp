#include "rewards/CoinAnimationView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

constexpr double kCoinSide = 40;

std::shared_ptr<sys::Label> centredLabel(sys::Rect frame, sys::Font font) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(std::move(font));
    label->setTextColor(sys::Color::whiteColor());
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

CoinAnimationView::CoinAnimationView(sys::Rect frame)
    : View(frame), coin_(std::make_shared<sys::ImageView>(sys::Image::named("coin"))) {
    setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.4));
    const double middle = frame.height() / 2;
    coin_->setFrame({(frame.width() - kCoinSide) / 2, -kCoinSide, kCoinSide, kCoinSide});
    addSubview(coin_);
    pointsLabel_ = centredLabel({0, middle + 10, frame.width(), 30}, sys::Font::boldSystem(22));
    titleLabel_ = centredLabel({20, middle + 44, frame.width() - 40, 40}, sys::Font::system(14));
    addSubview(pointsLabel_);
    addSubview(titleLabel_);
}

void CoinAnimationView::showCoinAnimationWithAwardNumber(const std::string& points,
                                                         const std::string& title) {
    pointsLabel_->setText("积分 +" + points);
    titleLabel_->setText(title);
    const sys::Rect bounds = this->bounds();
    sys::Animation::animateWithSpring(kDropDuration, 0, 0.6, 1.0, sys::AnimationOptionNone, [&] {
        coin_->setFrame({(bounds.width() - kCoinSide) / 2, bounds.height() / 2 - kCoinSide - 10,
                         kCoinSide, kCoinSide});
    });
    // The award does not wait for a tap: it fades and goes by itself.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::RunLoop::main().postAfter(kShownDuration, [weakSelf] {
        sys::Animation::animate(
            kFadeDuration,
            [weakSelf] {
                if (const auto self = weakSelf.lock()) self->setAlpha(0);
            },
            [weakSelf](bool) {
                if (const auto self = weakSelf.lock()) self->removeFromSuperview();
            });
    });
}

void CoinAnimationView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    removeFromSuperview();
}
