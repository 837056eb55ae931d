#include "rewards/AwardMoneyVC.h"

#include <cstdio>

#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/TextView.h"
#include "rewards/AwardPayVC.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(AwardMoneyVC, TNBaseViewController);

namespace {

std::shared_ptr<sys::Label> caption(const char* text, double y) {
    auto label = sys::View::make<sys::Label>(sys::Rect{20, y, 280, 20});
    label->setText(text);
    label->setFont(sys::Font::system(14));
    return label;
}

}  // namespace

void AwardMoneyVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
}

void AwardMoneyVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    view()->addSubview(caption("金额（元）", 20));
    priceTF_ = sys::View::make<sys::TextField>(sys::Rect{20, 45, 280, 40});
    priceTF_->setBackgroundColor(sys::Color::whiteColor());
    priceTF_->setPlaceholder("填写金额");
    priceTF_->setAccessibilityIdentifier("awardPrice");
    view()->addSubview(priceTF_);
    view()->addSubview(caption("留言", 100));
    contentTV_ = sys::View::make<sys::TextView>(sys::Rect{20, 125, 280, 70});
    contentTV_->setText(kDefaultMessage);
    contentTV_->setAccessibilityIdentifier("awardMessage");
    view()->addSubview(contentTV_);

    auto confirm = sys::View::make<sys::Button>(sys::Rect{20, 220, 280, 40});
    confirm->setTitle("塞钱进红包");
    confirm->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    confirm->setAccessibilityIdentifier("awardConfirm");
    const std::weak_ptr<AwardMoneyVC> weakSelf = sys::sharedFrom(this);
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickConfirm();
    });
    view()->addSubview(confirm);
}

void AwardMoneyVC::onClickConfirm() {
    priceTF_->resignFirstResponder();
    const std::string amount = priceTF_->text();
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(amount),
                                                                    kEmptyAmount)) {
        return;
    }
    const double value = sys::TextNumbers::floatValue(amount);
    if (!(value > 0)) {
        GlobalConfig::showAlertViewWithMessage(kWrongAmount, 0);
        return;
    }
    if (value < 1) {
        GlobalConfig::showAlertViewWithMessage(kTooSmall, 0);
        return;
    }
    if (sys::TextRange::utf16Length(contentTV_->text()) > kMaxMessageLength) {
        GlobalConfig::showAlertViewWithMessage(kTooLong, 0);
        return;
    }
    auto pay = sys::ViewController::make<AwardPayVC>();
    pay->goddessID = goddessID_;
    pay->payMessage = contentTV_->text();
    char money[32];
    std::snprintf(money, sizeof money, "%.1f", value);
    pay->payMoney = money;
    pay->successBlock = successBlock_;
    if (const auto navigator = navigationController()) navigator->pushViewController(pay, true);
}
