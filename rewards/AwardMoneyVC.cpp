#include "rewards/AwardMoneyVC.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/TestReset.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/TextView.h"
#include "rewards/AwardPayVC.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(AwardMoneyVC, TNBaseViewController);

namespace {

std::shared_ptr<sys::Label> caption(const char* text, double y) {
    auto label = sys::View::make<sys::Label>(sys::Rect{20, y, 280, 20});
    label->setText(text);
    label->setFont(sys::Font::system(14));
    return label;
}

// "12", "12." or "12.5": whole yuan and at most one decimal, as tenths of a yuan; none for
// anything else (signs, exponents, "nan", more decimals, absurdly long numbers).
std::optional<std::int64_t> amountInTenths(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view decimals =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    const auto digitsOnly = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || whole.size() > 9 || decimals.size() > 1 || !digitsOnly(whole) ||
        !digitsOnly(decimals)) {
        return std::nullopt;
    }
    std::int64_t tenths = 0;
    for (const char digit : whole) tenths = tenths * 10 + (digit - '0');
    tenths = tenths * 10 + (decimals.empty() ? 0 : decimals[0] - '0');
    return tenths;
}

}  // namespace

std::string& AwardMoneyVC::defaultMessage() {
    static std::string& message = []() -> std::string& {
        static std::string text = kDefaultMessage;
        sys::TestReset::add([] { text = kDefaultMessage; });
        return text;
    }();
    return message;
}

void AwardMoneyVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void AwardMoneyVC::initializeData() {
    startloading();
    const std::weak_ptr<AwardMoneyVC> weakSelf = sys::sharedFrom(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPayTypePath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), shared_from_this(),
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->endLoading();
            const auto data = TNDataWrapper::dataWrapperWithObject(reply["data"]);
            const std::string balance = data.getStringForKey("unused_num");
            const std::string message = data.getStringForKey("msg");
            self->methodDic_ = reply["data"];
            if (!balance.empty()) self->remainMoney_ = balance;
            self->remainMoneyLabel_->setText(balance.empty() ? "" : "可用余额：" + balance + " 元");
            if (!message.empty()) defaultMessage() = message;
            self->contentTV_->setText(defaultMessage());
        },
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->endLoading();
            self->remainMoneyLabel_->setText("");
        });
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
    remainMoneyLabel_ = caption("", 87);
    remainMoneyLabel_->setFrame({20, 87, 280, 12});
    remainMoneyLabel_->setFont(sys::Font::system(10));
    remainMoneyLabel_->setAccessibilityIdentifier("awardBalance");
    view()->addSubview(remainMoneyLabel_);
    view()->addSubview(caption("留言", 100));
    contentTV_ = sys::View::make<sys::TextView>(sys::Rect{20, 125, 280, 70});
    contentTV_->setText(defaultMessage());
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
    const auto tenths = amountInTenths(amount);
    const double value = tenths ? static_cast<double>(*tenths) / 10 : 0;
    if (!(value > 0) || value > kMaxAmount) {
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
    pay->payMoney = std::to_string(*tenths / 10) + "." + std::to_string(*tenths % 10);
    pay->remainMoney = remainMoney_;
    pay->MethodList = methodDic_;
    pay->successBlock = successBlock_;
    if (const auto navigator = navigationController()) navigator->pushViewController(pay, true);
}
