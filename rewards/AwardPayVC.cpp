#include "rewards/AwardPayVC.h"

#include "account/ReplyScope.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "rewards/AwardPayCell.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/CommonListModel.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"

SYS_REGISTER_CLASS(AwardPayVC, TNBaseTableViewController);

namespace {

std::shared_ptr<CommonModelItem> methodRow(std::string name, std::string content, std::string photo,
                                           std::int64_t serial) {
    auto item = std::make_shared<CommonModelItem>();
    item->setName(std::move(name));
    item->setContent(std::move(content));
    item->setPhoto(std::move(photo));
    item->setSerialNum(serial);
    return item;
}

// Only the text "0" switches a method off.
bool methodAllowed(const sys::Value& flags, const char* key) {
    return GlobalConfig::convertToString(flags[key]) != "0";
}

// The screen, while it lives and the paying session stands: once that session has ended, a
// lasting reply hands on the money alone and leaves the screen as it was.
std::shared_ptr<AwardPayVC> payingScreen(const ReplyScope<AwardPayVC>& scope) {
    return scope.sessionStands() ? scope.owner() : nullptr;
}

}  // namespace

void AwardPayVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
    if (sys::WeChatKit::shared().isWXAppInstalled()) {
        QYPayManager::sharedInstance()->registerWechatAPPID();
    }
    // What the screen says of a balance payment follows what is kept: settled or dropped
    // elsewhere (a question after a lost answer, a refusal, a nonce the service forgot), it is
    // no longer being confirmed here, and a tap no longer sends it.
    const std::weak_ptr<AwardPayVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(
        weakSelf, PaidOrders::kBalanceSettledNotification,
        Session::current().bind([weakSelf](const sys::Notification& settled) {
            if (const auto self = weakSelf.lock()) self->balanceSettled(settled.userInfo);
        }));
}

void AwardPayVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    const double width = view()->bounds().size.width;

    auto header = sys::View::make<sys::View>(sys::Rect{0, 0, width, 40});
    priceLabel_ = sys::View::make<sys::Label>(sys::Rect{20, 10, width - 40, 20});
    priceLabel_->setFont(sys::Font::system(14));
    priceLabel_->setTextColor(sys::Color::black());
    priceLabel_->setText("需要支付" + payMoney + "元");
    priceLabel_->sizeToFit();
    sys::Rect frame = priceLabel_->frame();
    frame.origin.y = (40 - frame.height()) / 2;
    priceLabel_->setFrame(frame);
    header->addSubview(priceLabel_);
    tableView()->setTableHeaderView(header);

    auto footer = sys::View::make<sys::View>(sys::Rect{0, 0, width, 200});
    payButton_ = sys::View::make<sys::Button>(sys::Rect{(width - 280) / 2, 80, 280, 40});
    payButton_->setTitle("立即支付");
    payButton_->setBackgroundColor(sys::Color{1.0, 0.5, 0.0, 1.0});
    payButton_->layer().cornerRadius = 5;
    payButton_->setClipsToBounds(true);
    payButton_->setAccessibilityIdentifier("awardPay");
    const std::weak_ptr<AwardPayVC> weakSelf = sys::sharedFrom(this);
    payButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickPay();
    });
    footer->addSubview(payButton_);
    confirmingLabel_ = sys::View::make<sys::Label>(sys::Rect{20, 40, width - 40, 20});
    confirmingLabel_->setFont(sys::Font::system(14));
    confirmingLabel_->setTextColor(sys::Color::rgb255(153, 153, 153));
    confirmingLabel_->setTextAlignment(sys::TextAlignment::Center);
    confirmingLabel_->setHidden(true);
    footer->addSubview(confirmingLabel_);
    tableView()->setTableFooterView(footer);

    bindTableCell("AwardPayCell", "CommonListModel");
}

void AwardPayVC::initializeData() {
    auto& rows = tableViewModel()->modelItemArray();
    rows.clear();
    if (methodAllowed(MethodList, "unused_status")) {
        rows.push_back(
            methodRow("使用个人余额支付",
                      remainMoney ? "当前余额：" + *remainMoney + "元" : "余额以支付时为准", "logo",
                      kBalanceSerial));
    }
    if (methodAllowed(MethodList, "wx_status") && sys::WeChatKit::shared().isWXAppInstalled()) {
        rows.push_back(methodRow("微信支付", "", "icon_wechat", kWeChatSerial));
    }
    if (methodAllowed(MethodList, "alipay_status")) {
        rows.push_back(methodRow("支付宝支付", "", "icon_alipay", kAlipaySerial));
    }
    tableView()->reloadData();
}

void AwardPayVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>&,
                                                       const sys::IndexPath& indexPath) {
    const auto& rows = tableViewModel()->modelItemArray();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto row = std::dynamic_pointer_cast<CommonModelItem>(rows[index]);
        if (!row) continue;
        bool selected = static_cast<std::int64_t>(index) == indexPath.row;
        if (selected && row->serialNum() == kBalanceSerial && remainMoney &&
            !remainMoney->empty() &&
            sys::TextNumbers::floatValue(payMoney) > sys::TextNumbers::floatValue(*remainMoney)) {
            selected = false;
            GlobalConfig::showAlertViewWithMessage(kLowBalance, 0);
        }
        row->setIsSel(selected);
    }
    tableView()->reloadData();
}

void AwardPayVC::onClickPay() {
    // An order or payment under way, or the red packet already paid: no second order.
    if (paying_ || paid_) return;
    auto& kept = PaidOrders::shared();
    // Money handed over whose outcome is unknown: the service is asked again, the kit is not,
    // and the balance is not charged a second time (its payment goes again with its nonce,
    // which gives back the same order). Every kept payment of his is asked at a tap.
    if (balanceUnknown_) {
        // Dropped meanwhile, without a word reaching the screen (its entry removed): the
        // screen shows what is kept, and the dropped nonce never goes again as a payment.
        if (!kept.keepsBalance(ReplyScope(this).session().userID(), paymentNonce(kBalanceType))) {
            return forgetBalancePayment({});
        }
        onClickRemainPay();
        return kept.confirmKept();
    }
    if (confirming_) {
        kept.askAgain(orderID_);
        return kept.confirmKept();
    }
    kept.confirmKept();
    // An earlier balance payment of his whose answer was lost is asked before anything new.
    if (kept.hasUnsettledBalance(ReplyScope(this).session().userID())) {
        return showConfirmingText(true);
    }
    showConfirmingText(false);
    for (const auto& item : tableViewModel()->modelItemArray()) {
        const auto row = std::dynamic_pointer_cast<CommonModelItem>(item);
        if (!row || !row->isSel()) continue;
        switch (row->serialNum()) {
            case kBalanceSerial:
                return onClickRemainPay();
            case kWeChatSerial:
                return onClickWechatpay();
            default:
                return onClickAlipay();
        }
    }
    GlobalConfig::alert(kNoMethod);
}

std::string AwardPayVC::paymentNonce(const std::string& type) const {
    const auto found = paymentNonces_.find(type);
    return found == paymentNonces_.end() ? std::string() : found->second;
}

void AwardPayVC::requestOrder(
    const std::string& type, bool paysAtOnce,
    std::function<void(AwardPayVC& self, const sys::Value& data)> onOrder) {
    auto& nonce = paymentNonces_[type];
    if (nonce.empty()) nonce = PaidOrders::freshId();
    const ReplyScope scope(this);
    const std::string payer = scope.session().userID();
    if (paysAtOnce && !PaidOrders::shared().mayPayBalance(payer, nonce)) {
        // Kept too long to go again as a payment: asked for by its nonce, which charges nothing.
        showBalanceUnknown();
        return PaidOrders::shared().confirmKept();
    }
    setPaying(true);
    startloading();
    // An order that is its own payment is paid when the answer comes: the chat hears of it
    // although the man left the screen, or signed out, meanwhile.
    const std::optional<PaidAward> award =
        paysAtOnce ? std::optional(PaidAward{{}, goddessID, payMessage, successBlock})
                   : std::nullopt;
    // With the versions it is signed with now: kept, it goes again exactly so, after an update.
    const sys::Value params = HttpRequestEngine::withVersions(
        sys::Value::dictionary({{"price", GlobalConfig::convertToString(sys::Value(payMoney))},
                                {"uid", GlobalConfig::convertToString(sys::Value(goddessID))},
                                {"msg", GlobalConfig::convertToString(sys::Value(payMessage))},
                                {"type", type},
                                {"nonce", nonce}}));
    // Kept already, it went before, and that send may have paid: only the service's word on
    // the payment settles it. Kept by nobody, nothing it met before can have paid it.
    using Send = KeptOrderRound::BalanceSend;
    const Send send =
        paysAtOnce && PaidOrders::shared().keepsBalance(payer, nonce) ? Send::Again : Send::First;
    if (paysAtOnce) {
        // Kept for him before the balance is charged: an answer lost on the way leaves the
        // payment to be asked again, with this nonce, wherever he is then.
        if (keepBlock) keepBlock(PaidOrders::balanceKey(nonce), payMessage);
        PaidOrders::shared().handBalance(payer, params);
    }
    // Whether a block heard the answer: an expired login's reaches neither.
    const auto heard = std::make_shared<bool>(false);
    RequestSuccessBlock onReply = [scope, award, payer, nonce, heard, onOrder = std::move(onOrder)](
                                      const std::shared_ptr<RequestOperation>&,
                                      const sys::Value& reply) {
        *heard = true;
        const std::string orderID =
            TNDataWrapper::dataWrapperWithObject(reply["data"]).getStringForKey("order_id");
        // Another question got the balance payment's order first and sent its red packet.
        const bool sentElsewhere =
            award && !PaidOrders::shared().settleBalance(payer, nonce, !orderID.empty());
        const auto self = payingScreen(scope);
        if (!self) {
            if (award && !sentElsewhere && !orderID.empty()) award->finish(orderID);
            return;
        }
        self->endLoading();
        self->orderID_ = orderID;
        if (sentElsewhere) return self->markPaid();
        if (orderID.empty()) return self->failPayment(kBadOrder, false);
        onOrder(*self, reply["data"]);
    };
    RequestFailBlock onFailure = [scope, paysAtOnce, send, payer, nonce, heard](
                                     const std::shared_ptr<RequestOperation>&,
                                     const sys::Error& error) {
        *heard = true;
        // Only the service's word on the payment settles it (KeptOrderRound::balanceRefusal):
        // any other answer (no answer, the service's trouble, a refusal of a payment sent again
        // given before the payment was read) says nothing of it, and it may have been made.
        const bool lost =
            paysAtOnce && KeptOrderRound::balanceRefusal(error.code, error.domain, send) !=
                              KeptOrderRound::BalanceReply::Refused;
        if (lost) {
            // The balance may have been charged; only the service can tell.
            if (error.code != HttpRequestEngine::kTransportFailureCode) {
                sys::Log::write("balance payment: the service said nothing of it (" +
                                std::to_string(error.code) + " " + error.domain + "); asked again");
            }
            PaidOrders::shared().balanceUnanswered(nonce);
        } else if (paysAtOnce) {
            PaidOrders::shared().settleBalance(payer, nonce, false);
        }
        const auto self = payingScreen(scope);
        if (!self) return;
        self->endLoading();
        if (lost) return self->showBalanceUnknown();
        self->failPayment(error.domain, false);
    };
    auto& engine = HttpRequestEngine::sharedInstance();
    if (paysAtOnce) {
        // An expired login's answer reaches neither block. The service refused the request
        // before it read the payment: a first send is not kept (he is told, and signed out);
        // one sent again waits for his next sign-in, which asks it again.
        engine.makeLastingRequestFromUrl(
            LastingRequest::BalancePayment, kPayListsPath, HttpRequestEngine::kGet, params,
            std::move(onReply), std::move(onFailure), [payer, nonce, send, heard] {
                if (!*heard && send == Send::First) {
                    PaidOrders::shared().settleBalance(payer, nonce, false);
                }
                PaidOrders::shared().balanceRequestEnded(nonce);
            });
    } else {
        engine.makeRequestFromUrl(kPayListsPath, HttpRequestEngine::kGet, 0, params,
                                  shared_from_this(), std::move(onReply), std::move(onFailure));
    }
}

void AwardPayVC::onClickRemainPay() {
    // The service answers an order from the balance only once it has paid it.
    requestOrder(kBalanceType, true, [](AwardPayVC& self, const sys::Value&) {
        self.requestForOrderStatusWithCallBackInfo();
    });
}

void AwardPayVC::onClickWechatpay() {
    requestOrder(kWeChatType, false, [](AwardPayVC& self, const sys::Value& data) {
        const sys::Value fields = data["wx_str"];
        if (!fields.isDictionary() || fields.asDictionary()->empty()) {
            return self.failPayment(kBadOrder, false);
        }
        self.keepForKit(GlobalConfig::convertToString(fields["prepayid"]));
        QYPayManager::sharedInstance()->wechatPay(fields, self.outcomeHandler());
    });
}

void AwardPayVC::onClickAlipay() {
    requestOrder(kAlipayType, false, [](AwardPayVC& self, const sys::Value& data) {
        const std::string order = GlobalConfig::convertToString(data["ali_str"]);
        if (order.empty()) return self.failPayment(kBadOrder, false);
        self.keepForKit(QYPayManager::alipayTradeNo(order));
        QYPayManager::sharedInstance()->alipay(order, self.outcomeHandler());
    });
}

void AwardPayVC::keepForKit(const std::string& kitRef) {
    if (keepBlock) keepBlock(orderID_, payMessage);
    PaidOrders::shared().awaitKit(ReplyScope(this).session().userID(), orderID_, kitRef);
}

QYPayManager::Callback AwardPayVC::outcomeHandler() {
    // A payment that ends after the man left the screen still counts: what the confirmation
    // and the chat need travels with the handler.
    return [scope = ReplyScope(this),
            award = PaidAward{orderID_, goddessID, payMessage, successBlock}](
               const QYPayManager::Outcome& outcome) {
        using Kind = QYPayManager::Outcome::Kind;
        const auto self = payingScreen(scope);
        if (outcome.kind == Kind::NotPaid) {
            PaidOrders::shared().kitDeclined(award.orderID);
            if (!self) return;
            return outcome.message.empty() ? self->failPayment(kPayFailed, true)
                                           : self->failPayment(outcome.message, false);
        }
        // Money the kit says it took, or is taking, stays kept until the service names the
        // order paid, however often it says unpaid before.
        if (outcome.kind == Kind::Paid || outcome.kind == Kind::Processing) {
            PaidOrders::shared().kitPaid(scope.session().userID(), award.orderID);
        }
        if (!scope.sessionStands()) {
            // Money taken for an ended session: the confirmation would go out with another
            // session's token, so the order is handed on unconfirmed, to be kept for the man
            // who paid and confirmed with his own token at his next sign-in.
            sys::Log::write("red packet " + award.orderID +
                            ": its payment ended after the session did; kept unconfirmed");
            PaidOrders::shared().stopAwaitingKit(award.orderID);
            return award.finish(award.orderID, false);
        }
        confirmOrder(scope, award);
    };
}

void AwardPayVC::confirmOrder(const ReplyScope<AwardPayVC>& scope, const PaidAward& award) {
    if (const auto self = payingScreen(scope)) self->confirming_ = true;
    PaidOrders::shared().confirm(
        scope.session().userID(), award.orderID,
        [scope, award](PaidOrders::Status status) {
            const auto self = payingScreen(scope);
            if (self) self->showConfirmation(status);
            if (status != PaidOrders::Status::Paid) return;
            if (self) return self->requestForOrderStatusWithCallBackInfo();
            award.finish(award.orderID);
        },
        scope.session());
}

void AwardPayVC::showConfirmingText(bool shown) {
    if (!confirmingLabel_) return;
    confirmingLabel_->setText(kConfirming);
    confirmingLabel_->setHidden(!shown);
}

void AwardPayVC::showBalanceUnknown() {
    balanceUnknown_ = true;
    setPaying(false);
    showConfirmingText(true);
}

void AwardPayVC::balanceSettled(const sys::Value& settled) {
    // The screen's own request, on its way, hears its answer itself.
    if (paying_ || paid_) return;
    if (settled[PaidOrders::kPayerKey].asString() != ReplyScope(this).session().userID()) return;
    const std::string nonce = paymentNonce(kBalanceType);
    if (balanceUnknown_ && settled[PaidOrders::kNonceKey].asString() == nonce) {
        // Its order was named elsewhere, and its red packet went out as a kept one.
        if (settled[PaidOrders::kPaidKey].asBool()) return markPaid();
        return forgetBalancePayment(settled[PaidOrders::kShownKey].asString());
    }
    // The earlier payment it waited for is settled: nothing left to confirm.
    if (!balanceUnknown_ && !confirming_ &&
        !PaidOrders::shared().hasUnsettledBalance(ReplyScope(this).session().userID())) {
        showConfirmingText(false);
    }
}

void AwardPayVC::forgetBalancePayment(const std::string& shown) {
    balanceUnknown_ = false;
    // A payment from here on is a new one, with a nonce of its own.
    paymentNonces_.erase(kBalanceType);
    showConfirmingText(false);
    setPaying(false);
    if (!shown.empty()) GlobalConfig::showAlertViewWithMessage(shown, 0);
}

void AwardPayVC::markPaid() {
    paid_ = true;
    confirming_ = false;
    balanceUnknown_ = false;
    showConfirmingText(false);
    setPaying(false);
}

void AwardPayVC::showConfirmation(PaidOrders::Status status) {
    using Status = PaidOrders::Status;
    const bool confirming = status == Status::Confirming || status == Status::Waiting;
    confirming_ = confirming;
    showConfirmingText(confirming);
    // Waiting: a tap asks the service again.
    setPaying(status == Status::Confirming);
    if (status == Status::Unpaid) failPayment(kPayFailed, true);
}

void AwardPayVC::requestForOrderStatusWithCallBackInfo() {
    markPaid();
    if (successBlock) successBlock(orderID_, goddessID, payMessage, true);
}

void AwardPayVC::setPaying(bool paying) {
    paying_ = paying;
    if (payButton_) payButton_->setEnabled(!paying_ && !paid_);
}

void AwardPayVC::failPayment(const std::string& message, bool asAlert) {
    setPaying(false);
    // The service refused the balance payment whose answer was lost before: it is settled.
    if (balanceUnknown_) {
        balanceUnknown_ = false;
        showConfirmingText(false);
    }
    if (asAlert) {
        GlobalConfig::alert(message);
    } else {
        GlobalConfig::showAlertViewWithMessage(message, 0);
    }
}
