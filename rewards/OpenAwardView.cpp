/*
 * Builds the red packet's card and carries its one action through two chained requests. The
 * constructor only keeps the model; afterInit prepares the inherited backdrop and spinner, and
 * setupView then fills in the card. viewShow runs the scale animation both ways and, on hiding,
 * takes the view out of its superview. A tap on the button goes through onClickOpen to the accept
 * request, and its success leads to showAcceptedDetail, which reads the order again, pushes the
 * detail and closes the card. opening_ holds off a second accept, and the answers reach the view
 * through a ReplyScope.
 */
#include "rewards/OpenAwardView.h"

#include "account/ReplyScope.h"
#include "account/UserInfo.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"
#include "ui/QYAvatarView.h"

namespace {

constexpr double kCardAvatarSide = 70;

// The frame is in the card's own coordinates; a full-width line starts at x 0 and is 240 wide, so
// centred text sits on the card's middle.
std::shared_ptr<sys::Label> cardLine(sys::Rect frame, double fontSize, sys::Color colour) {
    auto label = sys::View::make<sys::Label>(frame);
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    return label;
}

}  // namespace

OpenAwardView::OpenAwardView(std::shared_ptr<AwardResultModel> model) : model_(std::move(model)) {}

// The views are built here and not in the constructor because setupView takes a shared pointer to
// this view, which needs an owner to exist already.
void OpenAwardView::afterInit() {
    QYAnimationView::afterInit();
    // The whole screen, as the card's layout has it; the opener fits it to its window.
    setFrame(sys::Screen::main().bounds());
    setBackgroundColor(sys::Color::clear());
    setClipsToBounds(true);
    createTranslucentView();
    createRefreshIndicator();
    refreshIndicator()->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                            sys::AutoresizingFlexibleHeight);
    translucentView()->setHidden(false);
    setupView();
}

void OpenAwardView::setupView() {
    // The margins suit a window 320 wide: 40 + 240 + 40. The mask set above resizes only the
    // spinner, not this card.
    contentView_ = sys::View::make<sys::View>(sys::Rect{40, 110, 240, 330});
    contentView_->setBackgroundColor(sys::Color::rgb255(214, 64, 56));
    contentView_->layer().cornerRadius = 12;
    contentView_->setClipsToBounds(true);
    // Index 1 puts the card just above the rearmost subview; whatever already stood at 1 or higher
    // stays in front of it.
    insertSubview(contentView_, 1);

    // A missing model or sender is allowed: the avatar then gets a null user and the name stays
    // empty.
    const std::shared_ptr<UserInfo> sender = model_ ? model_->user : nullptr;
    auto avatarView = sys::View::make<sys::View>(
        sys::Rect{(240 - kCardAvatarSide) / 2, 30, kCardAvatarSide, kCardAvatarSide});
    senderAvatar_ = sys::View::make<QYAvatarView>(kCardAvatarSide / 2);
    senderAvatar_->setBorderWidth(5);
    senderAvatar_->setBorderColor(sys::Color::whiteColor());
    senderAvatar_->setUser(sender);
    // The card opens the red packet, not the sender's profile.
    senderAvatar_->setUserInteractionEnabled(false);
    avatarView->addSubview(senderAvatar_);
    contentView_->addSubview(avatarView);

    const sys::Color gold = sys::Color::rgb255(255, 226, 177);
    nicknameLabel_ = cardLine({0, 110, 240, 22}, 16, sys::Color::whiteColor());
    nicknameLabel_->setText(sender ? sender->nickName() : std::string());
    contentView_->addSubview(nicknameLabel_);
    auto sent = cardLine({0, 134, 240, 18}, 12, gold);
    sent->setText("给你发了一个红包");
    contentView_->addSubview(sent);
    messageLabel_ = cardLine({20, 160, 200, 40}, 15, gold);
    messageLabel_->setNumberOfLines(2);
    // Without a message the label is still added but has no text, so the prefix never stands alone
    // and messageLabel() is never null after setup.
    if (model_ && !model_->payMessage.empty())
        messageLabel_->setText("留言：" + model_->payMessage);
    contentView_->addSubview(messageLabel_);

    openButton_ = sys::View::make<sys::Button>(sys::Rect{80, 220, 80, 80});
    openButton_->setTitle("開");
    openButton_->setTitleColor(sys::Color::rgb255(120, 60, 20));
    openButton_->setBackgroundColor(sys::Color::rgb255(235, 205, 154));
    // Half of the 80-point side, which makes the button a circle.
    openButton_->layer().cornerRadius = 40;
    // The view owns the button and the button keeps this handler, so a strong capture would form a
    // cycle and the card would never be freed.
    const std::weak_ptr<OpenAwardView> weakSelf = sys::sharedFrom(this);
    openButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickOpen();
    });
    contentView_->addSubview(openButton_);
}

void OpenAwardView::viewShow(bool show, bool animated) {
    // Asking for the state it is already in does nothing, so a second close during the shrinking
    // does not start the animation over.
    if (show == this->show()) return;
    setShow(show);
    const double duration = animated ? kScaleDuration : 0;
    if (show) {
        showViewAnimation(duration);
    } else {
        hiddenViewAnimation(duration);
    }
}

void OpenAwardView::showViewAnimation(double duration) {
    // The resting scale is set at once and the animation only plays over it. This also undoes the
    // zero scale a former hiding left; putting the view back into a window is the caller's part.
    contentView_->setTransform(sys::AffineTransform{});
    if (duration <= 0) return;
    auto grow = sys::BasicAnimation::withKeyPath(kScaleKeyPath);
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setDuration(duration);
    contentView_->addAnimation(grow, kScaleKeyPath);
}

void OpenAwardView::hiddenViewAnimation(double duration) {
    // Zero is set before the animation starts, so the card does not jump back to full size between
    // the animation's end and the removal.
    contentView_->setTransform(sys::AffineTransform::scale(0, 0));
    if (duration <= 0) {
        removeFromSuperview();
        return;
    }
    auto shrink = sys::BasicAnimation::withKeyPath(kScaleKeyPath);
    shrink->setFromValue(1.0);
    shrink->setToValue(0.0);
    shrink->setDuration(duration);
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // The view leaves its superview when the animation stops, whether or not it ran to its end:
    // the flag is ignored. The weak pointer lets the view go earlier if nobody else holds it.
    shrink->setDidStop([weakSelf](sys::LayerAnimation&, bool) {
        if (const auto self = weakSelf.lock()) self->removeFromSuperview();
    });
    contentView_->addAnimation(shrink, kScaleKeyPath);
}

void OpenAwardView::onClickOpen() {
    // Two quick taps send one accept request. The flag is cleared only when accepting fails; after
    // a success it stays set, so the button cannot accept again while the detail is being fetched.
    if (opening_) return;
    opening_ = true;
    refreshIndicator()->startAnimating();
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAcceptPath, HttpRequestEngine::kGet, 0, orderParams(), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // The spinner is left turning here, since the second request follows at once; it stops
            // when the detail is ready.
            if (const auto self = scope.owner()) self->showAcceptedDetail();
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (const auto self = scope.owner()) {
                self->opening_ = false;
                self->refreshIndicator()->stopAnimating();
            }
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

// Both requests name the order through this one method, so the detail fetched is that of the order
// accepted. A null model gives an empty id.
sys::Value OpenAwardView::orderParams() const {
    const std::string orderID = model_ ? model_->orderID : std::string();
    return sys::Value::dictionary(
        {{"order_id", GlobalConfig::convertToString(sys::Value(orderID))}});
}

void OpenAwardView::showAcceptedDetail() {
    // The card's model predates the opening: the detail shows the red packet as it is now.
    // The card stays until the detail shows; only in the session that opened it.
    const auto show = [scope = ReplyScope(std::static_pointer_cast<OpenAwardView>(
                           shared_from_this()))](std::shared_ptr<AwardResultModel> model) {
        const auto self = scope.owner();
        if (!self) return;
        self->refreshIndicator()->stopAnimating();
        auto detail = sys::ViewController::make<AwardResultVC>();
        detail->setModel(std::move(model));
        // With no navigator the detail is dropped, but the card still closes.
        if (const auto navigator = AppDelegate::currentRootNavigator()) {
            navigator->pushViewController(detail, true);
        }
        // Closed without animation, after the push, so the card is gone at once. If it was already
        // hidden by then, this does nothing.
        self->viewShow(false, false);
    };
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kOrderPath, HttpRequestEngine::kGet, 0, orderParams(), nullptr,
        [show](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            show(AwardResultModel::modelWithData(
                TNDataWrapper::dataWrapperWithObject(reply["data"])));
        },
        [show, model = model_](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            show(model);  // opened all the same; the older state is all there is
        });
}
