#include "rewards/CoinAnimationView.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/AnimationGroup.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/KeyframeAnimation.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"

namespace {

// Points along a coin's arc; the keyframes spread evenly over the flight.
constexpr int kArcSteps = 24;
// The title's middle, from the bag's bottom centre (in the bag's own coordinates); the award
// starts at the title's height, a little further left, and rises from there as it shows.
constexpr double kTitleLeftOfMiddle = 7;
constexpr double kTitleAboveBottom = 35;
constexpr double kAwardLeftOfMiddle = 10;

// A uniform whole number in 0 .. bound - 1 (0 when the bound is not positive).
std::int64_t randomBelow(std::int64_t bound) {
    if (bound <= 0) return 0;
    return static_cast<std::int64_t>(sys::Random::uniform32() % static_cast<std::uint32_t>(bound));
}

std::vector<sys::Point> quadraticArc(sys::Point start, sys::Point control, sys::Point end) {
    std::vector<sys::Point> points;
    for (int i = 0; i <= kArcSteps; ++i) {
        const double t = static_cast<double>(i) / kArcSteps;
        const double u = 1 - t;
        points.push_back({u * u * start.x + 2 * u * t * control.x + t * t * end.x,
                          u * u * start.y + 2 * u * t * control.y + t * t * end.y});
    }
    return points;
}

std::string textOf(const sys::Value& number) {
    return number.isString() ? number.asString() : number.numberText();
}

}  // namespace

CoinAnimationView::CoinAnimationView(sys::Rect frame) : View(frame) {
    setupView();
}

void CoinAnimationView::setupView() {
    auto dimming = std::make_shared<sys::View>(bounds());
    dimming->setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.2));
    addSubview(dimming);

    bagView_ = std::make_shared<sys::ImageView>(sys::Image::named("icon_award_bags"));
    const sys::Rect frame = this->frame();
    bagView_->setCenter({frame.midX() + 10, frame.midY() - 20});
    bagView_->setAlpha(0);
    addSubview(bagView_);

    awardLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    awardLabel_->setFont(sys::Font::boldSystem(18));
    awardLabel_->setTextColor(sys::Color::whiteColor());
    addSubview(awardLabel_);
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    titleLabel_->setFont(sys::Font::boldSystem(16));
    titleLabel_->setTextColor(sys::Color::whiteColor());
    bagView_->addSubview(titleLabel_);
}

void CoinAnimationView::showCoinAnimationWithAwardNumber(const sys::Value& number,
                                                         const std::string& title) {
    coinCount_ = 0;
    const sys::Rect bag = bagView_->frame();
    titleLabel_->setText(title);
    titleLabel_->sizeToFit();
    const double titleMiddle = bag.height() - kTitleAboveBottom;
    titleLabel_->setCenter({bag.width() / 2 - kTitleLeftOfMiddle, titleMiddle});

    awardLabel_->setText("积分 +" + textOf(number));
    awardLabel_->sizeToFit();
    awardLabel_->setCenter({bag.midX() - kAwardLeftOfMiddle, bag.maxY() - kTitleAboveBottom});
    awardLabel_->setHidden(true);

    startFlight();
}

void CoinAnimationView::startFlight() {
    const std::weak_ptr<sys::View> weak = weak_from_this();
    for (int i = 0; i < kCoinCount; ++i) {
        postAfterInSession(i * kCoinInterval, [weak, i] {
            if (const auto self = std::static_pointer_cast<CoinAnimationView>(weak.lock())) {
                self->initCoinViewWithInt(i);
            }
        });
    }
    postAfterInSession(kBagDelay, [weak] {
        if (const auto self = std::static_pointer_cast<CoinAnimationView>(weak.lock())) {
            self->bagViewShowAnimation();
        }
    });
}

void CoinAnimationView::initCoinViewWithInt(int index) {
    // Coins are drawn only: they take no touches, so a tap reaches the view under them.
    const std::string face = "icon_coin_" + std::to_string(index % 2 + 1);
    auto coin = std::make_shared<sys::ImageView>(sys::Image::named(face));
    coin->setUserInteractionEnabled(false);
    const sys::Rect frame = this->frame();
    const auto spread = static_cast<double>(randomBelow(40));
    const auto direction = static_cast<double>(randomBelow(3) - 1);
    coin->setCenter({frame.midX() + direction * spread - 15, frame.midY() - 20});
    addSubview(coin);
    setAnimationWithLayer(coin);
}

void CoinAnimationView::setAnimationWithLayer(const std::shared_ptr<sys::ImageView>& coin) {
    const sys::Point end = coin->center();
    // The start lies fully below the screen, over a fixed range of the phone's width.
    const sys::Point start{static_cast<double>(randomBelow(320)),
                           static_cast<double>(static_cast<std::int64_t>(
                               sys::Screen::main().bounds().height() + coin->bounds().height()))};
    // Half of a random rise, minus the landing height: the arc's control point lies above the
    // view's top.
    const std::int64_t rise = randomBelow(static_cast<std::int64_t>(end.y));
    const sys::Point control{end.x + (start.x - end.x) / 2, static_cast<double>(rise / 2) - end.y};

    auto path = sys::KeyframeAnimation::withKeyPath("position");
    path->setPath(quadraticArc(start, control, end));

    const double scale = 1 + 0.1 * static_cast<double>(randomBelow(10));
    auto shrink = sys::KeyframeAnimation::withKeyPath("transform.scale");
    shrink->setValues({scale, scale / 2});
    // Eases out, then in: two values make one segment, which takes the first of the two.
    shrink->setTimingFunction(sys::MediaTimingFunction::EaseOut);

    auto group = std::make_shared<sys::AnimationGroup>();
    group->setAnimations({shrink, path});
    group->setDuration(kFlightDuration);
    group->setFillMode(sys::FillMode::Forwards);
    group->setRemovedOnCompletion(true);
    // The coin goes when its flight ends (the group's duration): a coin that went first would
    // take its flight's end report with it.
    const std::weak_ptr<sys::View> weak = weak_from_this();
    const std::weak_ptr<sys::View> weakCoin = coin;
    group->setDidStop([weak, weakCoin](sys::LayerAnimation&, bool) {
        // Removed after this report returns: the coin is still reporting.
        postInSession([weakCoin] {
            if (const auto landed = weakCoin.lock()) landed->removeFromSuperview();
        });
        if (const auto self = std::static_pointer_cast<CoinAnimationView>(weak.lock())) {
            self->coinFlightEnded();
        }
    });
    coin->addAnimation(group, kFlightKey);
}

void CoinAnimationView::coinFlightEnded() {
    ++coinCount_;
    if (coinCount_ == kCoinCount) awardLabelAnimation();
}

void CoinAnimationView::bagViewShowAnimation() {
    const auto bag = bagView_;
    sys::Animation::animate(kBagFadeIn, [bag] { bag->setAlpha(1); });
}

double CoinAnimationView::bagShakeAnimation() {
    auto shake = sys::BasicAnimation::withKeyPath("transform.rotation.z");
    shake->setFromValue(-0.2);
    shake->setToValue(0.2);
    shake->setDuration(kBagShakeSwing);
    shake->setAutoreverses(true);
    shake->setRepeatCount(kBagShakeRepeats);
    bagView_->addAnimation(shake, kBagShakeKey);
    return kBagShakeSwing * kBagShakeRepeats;
}

void CoinAnimationView::awardLabelAnimation() {
    const auto label = awardLabel_;
    label->setAlpha(0);
    label->setHidden(false);
    const std::weak_ptr<sys::View> weak = weak_from_this();
    const auto rise = [label](double alpha) {
        label->setAlpha(alpha);
        label->setCenter({label->center().x, label->center().y - 15});
    };
    sys::Animation::animate(
        kLabelRise, [rise] { rise(1); }, inSession([weak, rise](bool) {
            sys::Animation::animate(
                kLabelFade, [rise] { rise(0); }, inSession([weak](bool) {
                    sys::Animation::animate(
                        kViewFade,
                        [weak] {
                            if (const auto self = weak.lock()) self->setAlpha(0);
                        },
                        inSession([weak](bool) {
                            postInSession([weak] {
                                if (const auto self = weak.lock()) self->removeFromSuperview();
                            });
                        }));
                }));
        }));
}

void CoinAnimationView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    removeFromSuperview();
}
