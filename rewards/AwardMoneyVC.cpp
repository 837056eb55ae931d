/*
 * Lets a man type the amount and message of a red packet and hands them to the payment screen. The
 * views are built first, then a request asks for his balance, the payment methods and the default
 * message, and its reply fills those views. An amount is parsed from text into whole tenths of a
 * yuan and written back from them, so the echoed figure and the sum passed on come from the same
 * number. The field callbacks restrain typing, but the checks in onClickConfirm decide what goes
 * on to payment. The default message is shared by the screens of this class.
 */
#include "rewards/AwardMoneyVC.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "account/ReplyScope.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextRange.h"
#include "platform/uikit/TextView.h"
#include "rewards/AwardPayVC.h"
#include "rewards/RewardTexts.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(AwardMoneyVC, TNBaseViewController);

namespace {

const sys::Color kOrange{1.0, 0.5, 0.0, 1.0};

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
    // An empty part counts as digits only, which lets "12." through with no decimals; an empty
    // whole part is refused separately, so ".5" gives none.
    const auto digitsOnly = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Nine whole digits keep the sum far inside 64 bits: the largest result is 9999999999 tenths.
    // A second point ends up in the decimals and fails there, as in "1.2.3", whose decimals would
    // be "2.3".
    if (whole.empty() || whole.size() > 9 || decimals.size() > 1 || !digitsOnly(whole) ||
        !digitsOnly(decimals)) {
        return std::nullopt;
    }
    std::int64_t tenths = 0;
    for (const char digit : whole) tenths = tenths * 10 + (digit - '0');
    // The decimal digit, or 0 without one, becomes the last digit: "12.5" goes from 12 to 125,
    // "12." to 120.
    tenths = tenths * 10 + (decimals.empty() ? 0 : decimals[0] - '0');
    return tenths;
}

// Tenths of a yuan as "%.1f" would write them.
std::string yuanText(std::int64_t tenths) {
    // Expects tenths that are not negative, as sendableTenths yields. Integer arithmetic leaves
    // nothing to round: 125 gives "12.5" and 120 gives "12.0".
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The amount a text would send: above 0. How much a red packet may hold is the service's rule.
std::optional<std::int64_t> sendableTenths(std::string_view text) {
    const auto tenths = amountInTenths(text);
    if (!tenths || *tenths <= 0) return std::nullopt;
    return tenths;
}

}  // namespace

std::string& AwardMoneyVC::defaultMessage() {
    // The inner static is built once, on the first call, and its test reset is registered with it,
    // so later calls add no further resets. A message written through the reference stays for the
    // next screens until it is replaced or reset.
    static std::string& message = []() -> std::string& {
        static std::string text = kDefaultMessage;
        sys::TestReset::add([] { text = kDefaultMessage; });
        return text;
    }();
    return message;
}

void AwardMoneyVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    // The views must exist before the request goes out, since both of its answers write into them.
    initializeView();
    initializeData();
}

void AwardMoneyVC::initializeData() {
    startloading();
    // The scope travels with both blocks in place of the screen; when owner() yields nothing, the
    // answer is dropped before any member is touched.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPayTypePath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            const auto data = TNDataWrapper::dataWrapperWithObject(reply["data"]);
            const std::string balance = data.getStringForKey("unused_num");
            const std::string message = data.getStringForKey("msg");
            self->methodDic_ = reply["data"];
            // An empty balance leaves remainMoney_ unset, not "". The payment screen then says the
            // balance is settled at payment and skips its own low-balance check.
            if (!balance.empty()) self->remainMoney_ = balance;
            self->showBalance(balance);
            // Replaced before the text view is filled, so this screen shows the new wish too. An
            // empty message keeps the earlier one.
            if (!message.empty()) defaultMessage() = message;
            self->contentTV_->setText(defaultMessage());
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            self->showBalance("");
        });
}

void AwardMoneyVC::showBalance(const std::string& balance) {
    // Without a figure the whole line goes, so no label and unit stand around a gap.
    if (balance.empty()) {
        remainMoneyLabel_->setAttributedText(std::nullopt);
        remainMoneyLabel_->setText("");
        return;
    }
    // No font is given for the figure, so it keeps the line's size and differs only in colour.
    remainMoneyLabel_->setAttributedText(textWithFigure("可用余额：" + balance + " 元", balance,
                                                        sys::Font::system(kLineFontSize),
                                                        std::nullopt, kOrange));
}

// Everything a finger needs while the keyboard is up lies above it.
void AwardMoneyVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    // The delegates and the button's action hold the screen weakly: the screen owns these views,
    // and a strong pointer kept in the action would keep the screen alive through its own button.
    const std::weak_ptr<AwardMoneyVC> weakSelf = sys::sharedFrom(this);
    view()->addSubview(caption("金额（元）", 12));
    priceTF_ = sys::View::make<sys::TextField>(sys::Rect{20, 34, 280, 40});
    priceTF_->setBackgroundColor(sys::Color::whiteColor());
    priceTF_->setPlaceholder("填写金额");
    priceTF_->setKeyboardType(sys::KeyboardType::DecimalPad);
    priceTF_->setReturnKeyType(sys::ReturnKeyType::Done);
    priceTF_->setDelegate(weakSelf);
    priceTF_->setAccessibilityIdentifier("awardPrice");
    view()->addSubview(priceTF_);
    remainMoneyLabel_ = caption("", 78);
    remainMoneyLabel_->setFrame({20, 78, 280, 14});
    remainMoneyLabel_->setFont(sys::Font::system(kLineFontSize));
    remainMoneyLabel_->setTextColor(sys::Color::black());
    remainMoneyLabel_->setAccessibilityIdentifier("awardBalance");
    view()->addSubview(remainMoneyLabel_);
    view()->addSubview(caption("留言", 100));
    contentTV_ = sys::View::make<sys::TextView>(sys::Rect{20, 122, 280, 60});
    contentTV_->setText(defaultMessage());
    contentTV_->setFont(sys::Font::system(14));
    contentTV_->setDelegate(weakSelf);
    contentTV_->setAccessibilityIdentifier("awardMessage");
    view()->addSubview(contentTV_);
    moneyLabel_ = sys::View::make<sys::Label>(sys::Rect{20, 186, 280, 40});
    moneyLabel_->setTextAlignment(sys::TextAlignment::Center);
    moneyLabel_->setFont(sys::Font::system(kLineFontSize));
    moneyLabel_->setAccessibilityIdentifier("awardAmount");
    view()->addSubview(moneyLabel_);

    auto confirm = sys::View::make<sys::Button>(sys::Rect{20, 232, 280, 40});
    confirm->setTitle("塞钱进红包");
    confirm->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    confirm->setAccessibilityIdentifier("awardConfirm");
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickConfirm();
    });
    view()->addSubview(confirm);
}

bool AwardMoneyVC::textFieldShouldChangeCharactersInRange(sys::TextField& textField,
                                                          sys::TextRange range,
                                                          const std::string& replacement) {
    // A second decimal digit is not taken: he cannot type an amount that would be refused or
    // charged other than he typed it.
    const std::string after = sys::TextRange::replace(textField.text(), range, replacement);
    // Counts what follows the first point: "6.6" with a 6 typed at its end would be "6.66", two
    // characters, and is refused. Letters and signs without a point pass here; they are caught
    // when the amount is parsed.
    const auto dot = after.find('.');
    return dot == std::string::npos || after.size() - dot - 1 <= 1;
}

void AwardMoneyVC::textFieldDidEndEditing(sys::TextField& textField) {
    // Only an amount that could be sent is echoed: the figure is the one the payment will ask.
    const auto tenths = sendableTenths(textField.text());
    // Cleared, so the figure of an earlier amount does not stay above the button once the text no
    // longer parses or is zero.
    if (!tenths) {
        moneyLabel_->setAttributedText(std::nullopt);
        moneyLabel_->setText("");
        return;
    }
    const std::string figure = yuanText(*tenths);
    moneyLabel_->setAttributedText(textWithFigure(figure + "元", figure,
                                                  sys::Font::system(kLineFontSize),
                                                  sys::Font::system(kFigureFontSize)));
}

bool AwardMoneyVC::textFieldShouldReturn(sys::TextField& textField) {
    // Giving up the keyboard ends editing, which brings textFieldDidEndEditing and the large
    // figure.
    textField.resignFirstResponder();
    return true;
}

void AwardMoneyVC::textViewDidBeginEditing(sys::TextView& textView) {
    // The default is recognised by its text alone, so a message of his own that differs from it
    // stays when he returns to the field.
    if (textView.text() == defaultMessage()) textView.setText("");
}

void AwardMoneyVC::textViewDidEndEditing(sys::TextView& textView) {
    if (textView.text().empty()) textView.setText(defaultMessage());
}

bool AwardMoneyVC::textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                                   const std::string& replacement) {
    if (replacement == "\n") textView.resignFirstResponder();
    // Past the limit only a one-character change (a delete) goes through; a paste may still
    // take a short message past it, which the confirm check catches.
    if (sys::TextRange::utf16Length(textView.text()) <= kMaxMessageLength || range.length == 1) {
        return true;
    }
    GlobalConfig::showAlertViewWithMessage(kOverLimit, 20);
    return false;
}

void AwardMoneyVC::touchesEnded(const std::vector<sys::Touch>& touches) {
    TNBaseViewController::touchesEnded(touches);
    priceTF_->resignFirstResponder();
    contentTV_->resignFirstResponder();
}

void AwardMoneyVC::onClickConfirm() {
    // Ends the editing of the amount first, so the large figure matches the text read next.
    priceTF_->resignFirstResponder();
    const std::string amount = priceTF_->text();
    // Asked before parsing, because an empty text would otherwise be reported as a wrong amount.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(amount),
                                                                    kEmptyAmount)) {
        return;
    }
    const auto tenths = sendableTenths(amount);
    if (!tenths) {
        GlobalConfig::showAlertViewWithMessage(kWrongAmount, 0);
        return;
    }
    const double value = static_cast<double>(*tenths) / 10;
    // Tenths from 1 to 9 parse but stay below one yuan: "0.5" gives 0.5 and stops here, while "1"
    // gives exactly 1.0 and passes. Zero was already refused as a wrong amount.
    if (value < 1) {
        GlobalConfig::showAlertViewWithMessage(kTooSmall, 0);
        return;
    }
    // The limit is counted in UTF-16 units, as while typing, so a character outside the basic
    // plane, such as many emoji, takes two.
    if (sys::TextRange::utf16Length(contentTV_->text()) > kMaxMessageLength) {
        GlobalConfig::showAlertViewWithMessage(kTooLong, 0);
        return;
    }
    auto pay = sys::ViewController::make<AwardPayVC>();
    // All of these are set before the push: the payment screen reads the amount, the balance and
    // the methods when its view loads.
    pay->goddessID = goddessID_;
    pay->payMessage = contentTV_->text();
    // The normalised text, not the typed one: "12." goes on as "12.0", both on the payment screen
    // and in the order's price.
    pay->payMoney = yuanText(*tenths);
    pay->remainMoney = remainMoney_;
    pay->MethodList = methodDic_;
    pay->successBlock = successBlock_;
    pay->keepBlock = keepBlock_;
    // Without a navigation controller the prepared payment screen is simply released.
    if (const auto navigator = navigationController()) navigator->pushViewController(pay, true);
}
