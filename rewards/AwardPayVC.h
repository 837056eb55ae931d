#pragma once

#include <string>

#include "rewards/AwardMoneyVC.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Label;
}

// "选择支付方式": creates the red packet's order on the service and pays it. Only the payment
// from the man's balance with the service is offered here; the order's id goes to the success
// block, which may be empty when the service sent none.
class AwardPayVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "选择支付方式";
    static constexpr const char* kPayListsPath = "/callback/pay/pay_lists";
    static constexpr const char* kBalanceType = "3";

    std::string goddessID;
    std::string payMessage;
    std::string payMoney;
    AwardMoneyVC::SuccessBlock successBlock;

    void viewDidLoad() override;
    void initializeView() override;
    void onClickPay();

    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    // The payment's "nonce": drawn at the first try and sent again with every retry of this
    // screen's payment, so the service pays it once however often it is sent.
    const std::string& paymentNonce() const { return paymentNonce_; }

private:
    std::shared_ptr<sys::Label> priceLabel_;
    std::string paymentNonce_;
};
