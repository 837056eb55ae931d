#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"

#include "ui/TNBaseViewController.h"

namespace sys {
class Label;
}  // namespace sys

// "发红包": a man enters an amount in yuan and a short message for the goddess of his chat and
// goes on to pay (AwardPayVC). The success block travels on unchanged; the payment screen calls
// it once the red packet is paid, with (order id, goddess id, message, confirmed). `confirmed` is
// false only for a payment the pay kit answered as paid after the session that made it ended:
// the service has not confirmed that order yet (the man who paid does so at his next sign-in).
// The keep block travels on the same way: the payment screen calls it with (order id, message)
// right before a payment kit is asked to pay, so the red packet is kept for the man who pays
// although the app may stop before the kit answers.
// The amount shows large once typed; the message stands at the default wish until he writes
// his own.
class AwardMoneyVC : public TNBaseViewController,
                     public sys::TextFieldDelegate,
                     public sys::TextViewDelegate {
public:
    using SuccessBlock =
        std::function<void(const std::string& orderID, const std::string& goddessID,
                           const std::string& payMessage, bool confirmed)>;
    using KeepBlock =
        std::function<void(const std::string& orderID, const std::string& payMessage)>;
    static constexpr const char* kTitle = "发红包";
    static constexpr const char* kDefaultMessage = "恭喜发财";
    static constexpr const char* kEmptyAmount = "红包金额不能为空哦";
    static constexpr const char* kWrongAmount = "请输入正确的红包金额";
    static constexpr const char* kTooSmall = "红包金额不能低于1元哦";
    static constexpr const char* kTooLong = "留言要精练哦（30字以内）";
    static constexpr const char* kOverLimit = "输入字数超过限制";
    static constexpr std::size_t kMaxMessageLength = 30;
    static constexpr const char* kPayTypePath = "/callback/pay/pay_type";
    static constexpr double kFigureFontSize = 25;
    static constexpr double kLineFontSize = 10;

    const std::string& goddessID() const { return goddessID_; }
    void setGoddessID(std::string goddessID) { goddessID_ = std::move(goddessID); }
    const SuccessBlock& successBlock() const { return successBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    const KeepBlock& keepBlock() const { return keepBlock_; }
    void setKeepBlock(KeepBlock block) { keepBlock_ = std::move(block); }

    void viewDidLoad() override;
    void initializeView() override;
    // Asks the service for the balance, the payment methods and the default message.
    void initializeData() override;
    // Checks the amount and the message and pushes the payment screen.
    void onClickConfirm();

    // The amount field: it takes at most one decimal digit (the amount is sent in tenths of a
    // yuan); its amount shows large when editing ends; return closes the keyboard.
    bool textFieldShouldChangeCharactersInRange(sys::TextField& textField, sys::TextRange range,
                                                const std::string& replacement) override;
    void textFieldDidEndEditing(sys::TextField& textField) override;
    bool textFieldShouldReturn(sys::TextField& textField) override;
    // The message: the default wish gives way when editing starts and comes back when the
    // message is left empty; a message past the limit only takes single-character changes.
    void textViewDidBeginEditing(sys::TextView& textView) override;
    void textViewDidEndEditing(sys::TextView& textView) override;
    bool textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                         const std::string& replacement) override;
    // A touch on the screen closes the keyboard of both fields.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::TextField>& priceTF() const { return priceTF_; }
    const std::shared_ptr<sys::TextView>& contentTV() const { return contentTV_; }
    const std::shared_ptr<sys::Label>& MoneyLabel() const { return moneyLabel_; }

    const std::optional<std::string>& remainMoney() const { return remainMoney_; }
    const std::shared_ptr<sys::Label>& remainMoneyLabel() const { return remainMoneyLabel_; }

private:
    // Shared by every red packet of the run; a message from the service replaces it.
    static std::string& defaultMessage();
    void showBalance(const std::string& balance);

    std::string goddessID_;
    std::optional<std::string> remainMoney_;
    sys::Value methodDic_;
    std::shared_ptr<sys::Label> remainMoneyLabel_;
    std::shared_ptr<sys::Label> moneyLabel_;
    SuccessBlock successBlock_;
    KeepBlock keepBlock_;
    std::shared_ptr<sys::TextField> priceTF_;
    std::shared_ptr<sys::TextView> contentTV_;
};
