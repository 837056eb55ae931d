#include "rewards/AwardPayVC.h"

#include "platform/foundation/Random.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(AwardPayVC, TNBaseViewController);

namespace {

// 128 random bits as 32 hex digits.
std::string freshNonce() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nonce;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = sys::Random::uniform32();
        for (int digit = 0; digit < 8; ++digit, bits >>= 4) nonce += kHex[bits & 0xF];
    }
    return nonce;
}

}  // namespace

void AwardPayVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
}

void AwardPayVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    priceLabel_ = sys::View::make<sys::Label>(sys::Rect{20, 10, 280, 20});
    priceLabel_->setFont(sys::Font::system(14));
    priceLabel_->setText("需要支付" + payMoney + "元");
    view()->addSubview(priceLabel_);

    auto method = sys::View::make<sys::Label>(sys::Rect{0, 40, view()->bounds().size.width, 50});
    method->setBackgroundColor(sys::Color::whiteColor());
    method->setText("    余额支付");
    view()->addSubview(method);

    auto pay = sys::View::make<sys::Button>(sys::Rect{20, 130, 280, 40});
    pay->setTitle("立即支付");
    pay->setBackgroundColor(sys::Color::rgb255(255, 128, 0));
    pay->setAccessibilityIdentifier("awardPay");
    const std::weak_ptr<AwardPayVC> weakSelf = sys::sharedFrom(this);
    pay->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickPay();
    });
    view()->addSubview(pay);
}

void AwardPayVC::onClickPay() {
    if (paymentNonce_.empty()) paymentNonce_ = freshNonce();
    startloading();
    const std::weak_ptr<AwardPayVC> weakSelf = sys::sharedFrom(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPayListsPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"price", GlobalConfig::convertToString(sys::Value(payMoney))},
                                {"uid", GlobalConfig::convertToString(sys::Value(goddessID))},
                                {"msg", GlobalConfig::convertToString(sys::Value(payMessage))},
                                {"type", kBalanceType},
                                {"nonce", paymentNonce_}}),
        shared_from_this(),
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->endLoading();
            const std::string orderID =
                TNDataWrapper::dataWrapperWithObject(reply["data"]).getStringForKey("order_id");
            if (self->successBlock) {
                self->successBlock(orderID, self->goddessID, self->payMessage);
            }
        },
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}
