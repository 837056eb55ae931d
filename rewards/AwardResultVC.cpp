/*
 * Lays out the red packet detail screen at fixed coordinates for a width of 320, filling the views
 * from model_ as they are built while the view loads. The current user's gender decides both which
 * amount is shown and whether the points button appears. A tap reads model_ again and opens its
 * link in a web screen.
 */
#include "rewards/AwardResultVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "rewards/AwardResultModel.h"
#include "rewards/RewardTexts.h"
#include "shell/AppDelegate.h"
#include "shell/QYWebVC.h"
#include "ui/GlobalConfig.h"
#include "ui/QYAvatarView.h"

SYS_REGISTER_CLASS(AwardResultVC, TNBaseViewController);

namespace {

constexpr double kDetailAvatarSide = 80;

// Leaves a margin of 20 on both sides, since 20 + 280 = 300 of 320. The caller still has to add
// the label to a view.
std::shared_ptr<sys::Label> detailLine(double y, double height, double fontSize) {
    auto label = sys::View::make<sys::Label>(sys::Rect{20, y, 280, height});
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setFont(sys::Font::system(fontSize));
    return label;
}

}  // namespace

void AwardResultVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
}

void AwardResultVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    const AwardResultModel empty;
    // The empty model stands in for a null model_, so the screen still builds, with no sender
    // name, no amount and the button hidden. It dies with this function, so the tap handler must
    // not capture this reference.
    const AwardResultModel& model = model_ ? *model_ : empty;

    avatarView_ = sys::View::make<sys::View>(
        sys::Rect{(320 - kDetailAvatarSide) / 2, 24, kDetailAvatarSide, kDetailAvatarSide});
    senderAvatar_ = sys::View::make<QYAvatarView>(kDetailAvatarSide / 2);
    senderAvatar_->setBorderWidth(5);
    senderAvatar_->setBorderColor(sys::Color::whiteColor());
    senderAvatar_->setUser(model.user);
    avatarView_->addSubview(senderAvatar_);
    view()->addSubview(avatarView_);

    nicknameLabel_ = detailLine(114, 22, 16);
    nicknameLabel_->setText((model.user ? model.user->nickName() : std::string()) + "的红包");
    msgLabel_ = detailLine(140, 18, 13);
    msgLabel_->setTextColor(sys::Color::white(0.4));
    if (!model.payMessage.empty()) msgLabel_->setText("留言：" + model.payMessage);
    moneyLabel_ = detailLine(170, 40, kLineFontSize);
    // Must follow the creation of moneyLabel_, which showAmount writes to.
    showAmount(model);
    alertLabel_ = detailLine(218, 16, 11);
    alertLabel_->setTextColor(sys::Color::white(0.5));
    alertLabel_->setText(model.alertMessage);
    for (const auto& label : {nicknameLabel_, msgLabel_, moneyLabel_, alertLabel_}) {
        view()->addSubview(label);
    }

    pointButton_ = sys::View::make<sys::Button>(sys::Rect{90, 250, 140, 32});
    pointButton_->setTitle(kPointTitle);
    pointButton_->titleLabel()->setFont(sys::Font::system(13));
    pointButton_->setTitleColor(sys::Color::rgb255(255, 100, 165));
    pointButton_->setHidden(UserCenter::currentUserGender() != 0 || model.pointUrl.empty());
    // The button keeps this handler and the controller keeps the button, so a strong capture would
    // form a cycle.
    const std::weak_ptr<AwardResultVC> weakSelf = sys::sharedFrom(this);
    pointButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickPointButton();
    });
    view()->addSubview(pointButton_);
}

// Yuan for the man who sent it, points for the goddess; nothing when the service gave none.
void AwardResultVC::showAmount(const AwardResultModel& model) {
    const std::int64_t gender = UserCenter::currentUserGender();
    std::string figure;
    std::string unit;
    if (gender == 1 && !model.money.empty()) {
        figure = model.money;
        unit = " 元";
    } else if (gender == 0 && !model.point.empty()) {
        figure = model.point;
        unit = " 积分";
    }
    // Also reached when gender is neither 0 nor 1, even if both amounts are present.
    if (figure.empty()) {
        moneyLabel_->setText("");
        return;
    }
    // With money "8.88" the full text is "8.88 元" and the figure "8.88" is passed separately, with
    // its own font.
    moneyLabel_->setAttributedText(textWithFigure(figure + unit, figure,
                                                  sys::Font::system(kLineFontSize),
                                                  sys::Font::system(kFigureFontSize)));
}

void AwardResultVC::onClickPointButton() {
    // The button's hidden state rules out only an empty link, so the URL is checked here before a
    // screen is pushed.
    if (!model_ || !GlobalConfig::isValidateUrl(sys::Value(model_->pointUrl))) return;
    AppDelegate::pushOnRootNavigator(sys::ViewController::make<QYWebVC>(model_->pointUrl));
}
