#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "account/ReplyScope.h"
#include "platform/foundation/Value.h"
#include "rewards/AwardMoneyVC.h"
#include "rewards/PaidOrders.h"
#include "rewards/QYPayManager.h"
#include "ui/TNBaseTableViewController.h"

namespace sys {
class Button;
class Label;
}  // namespace sys

// "选择支付方式": lists the payment methods the service allows (balance, WeChat Pay, Alipay),
// creates the red packet's order on the service and pays it. Money handed to a kit or the
// balance is kept for the man who pays from that moment (PaidOrders) until the service names
// the order paid, the kit answers not paid for that very order (for the balance: the service
// refuses the payment, or no longer knows it) or, asked when a day has surely passed since the
// hand-over, it still does not name it paid; then the success block hears (order id, goddess id,
// message), once: a paid screen takes no more taps, so a double tap cannot send a second red packet
// for the order. The pay button is off while an order or payment is under way. While the outcome is
// unknown (a kit's paid, processing or undecided answer, no answer at all, a balance payment whose
// answer was lost) the screen says so (kConfirming), never that the payment failed, and a tap asks
// the service again (a balance payment goes again with its nonce, which gives back the same order,
// and only by its nonce once it is too old to go as a payment) instead of paying twice. What it
// says of a balance payment follows what is kept: once the payment is settled or dropped
// elsewhere (asked again after a lost answer, or no longer kept), the screen no longer says it
// is being confirmed, and a tap never sends the dropped payment again. Before a
// kit is asked to pay, or the balance charged, the keep block hears (order id or balance key,
// message) so the red packet can go out from wherever the service's word reaches the app.
class AwardPayVC : public TNBaseTableViewController {
public:
    static constexpr const char* kTitle = "选择支付方式";
    static constexpr const char* kPayListsPath = "/callback/pay/pay_lists";
    static constexpr const char* kOrderStatusPath = PaidOrders::kOrderStatusPath;
    static constexpr const char* kBalanceType = "3";
    static constexpr const char* kWeChatType = "2";
    static constexpr const char* kAlipayType = "1";
    static constexpr std::int64_t kBalanceSerial = 2;
    static constexpr std::int64_t kWeChatSerial = 1;
    static constexpr std::int64_t kAlipaySerial = 0;
    static constexpr const char* kNoMethod = "请选择支付方式";
    static constexpr const char* kLowBalance = "余额不足，不能使用余额支付";
    static constexpr const char* kBadOrder = "订单信息有误，无法支付";
    static constexpr const char* kPayFailed = "支付失败";
    static constexpr const char* kConfirming = "支付结果确认中";

    std::string goddessID;
    std::string payMessage;
    std::string payMoney;
    std::optional<std::string> remainMoney;
    sys::Value MethodList;  // "unused_status", "wx_status", "alipay_status"
    AwardMoneyVC::SuccessBlock successBlock;
    AwardMoneyVC::KeepBlock keepBlock;

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    void onClickPay();

    const std::string& orderID() const { return orderID_; }
    bool isPaying() const { return paying_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::Button>& payButton() const { return payButton_; }
    const std::shared_ptr<sys::Label>& confirmingLabel() const { return confirmingLabel_; }
    // The nonce of a payment type: drawn at its first try and sent again with every retry of
    // this screen's payment of that type, so the service creates its order once; a balance
    // payment dropped elsewhere is done with, and the next one draws its own.
    std::string paymentNonce(const std::string& type) const;

private:
    // What the chat must hear of a paid red packet, kept by a reply handler that may outlive
    // the screen.
    struct PaidAward {
        std::string orderID;
        std::string goddessID;
        std::string message;
        AwardMoneyVC::SuccessBlock block;
        void finish(const std::string& paidOrder, bool confirmed = true) const {
            if (block) block(paidOrder, goddessID, message, confirmed);
        }
    };

    // Creates the order of the payment type; `paysAtOnce` when the order request is itself the
    // payment (the balance), whose answer then counts whether or not the screen is still there.
    void requestOrder(const std::string& type, bool paysAtOnce,
                      std::function<void(AwardPayVC& self, const sys::Value& data)> onOrder);
    void onClickRemainPay();
    void onClickWechatpay();
    void onClickAlipay();
    // Keeps the order for the man who pays, waiting for the kit, right before the kit pays it
    // (`kitRef`: what the kit names it by in its answer).
    void keepForKit(const std::string& kitRef);
    // What a payment kit's answer does: a paid or undecided payment is confirmed with the
    // service, with or without the screen; a failure shows only on the screen.
    QYPayManager::Callback outcomeHandler();
    // Has the service confirm the order (kept for the man who paid until it does); only then
    // is the red packet sent, whether or not the screen is still there.
    static void confirmOrder(const ReplyScope<AwardPayVC>& scope, const PaidAward& award);
    void showConfirmation(PaidOrders::Status status);
    void showConfirmingText(bool shown);
    // The balance payment's answer was lost: it may have been charged.
    void showBalanceUnknown();
    // A kept balance payment left the store (PaidOrders::kBalanceSettledNotification).
    void balanceSettled(const sys::Value& settled);
    // The balance payment whose answer was lost is no longer kept, not paid: the screen is as
    // before it, and shows `shown` (the service's refusal), if any.
    void forgetBalancePayment(const std::string& shown);
    void markPaid();
    void requestForOrderStatusWithCallBackInfo();
    void failPayment(const std::string& message, bool asAlert);
    void setPaying(bool paying);

    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::Button> payButton_;
    std::shared_ptr<sys::Label> confirmingLabel_;
    std::map<std::string, std::string> paymentNonces_;
    std::string orderID_;
    bool paying_ = false;
    bool paid_ = false;
    // The kit reported orderID_ paid: it is the service's to confirm, never the kit's to pay.
    bool confirming_ = false;
    // The balance payment's answer was lost: a tap sends it again with its nonce.
    bool balanceUnknown_ = false;
};
