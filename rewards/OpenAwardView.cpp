#include "rewards/OpenAwardView.h"

#include "account/UserInfo.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

OpenAwardView::OpenAwardView(std::shared_ptr<AwardResultModel> model) : model_(std::move(model)) {}

void OpenAwardView::afterInit() {
    QYAnimationView::afterInit();
    setBackgroundColor(sys::Color::black().withAlpha(0.6));
    auto card = sys::View::make<sys::View>(sys::Rect{40, 120, 240, 320});
    card->setBackgroundColor(sys::Color::rgb255(214, 64, 56));
    card->layer().cornerRadius = 12;
    addSubview(card);
    auto sender = sys::View::make<sys::Label>(sys::Rect{0, 40, 240, 24});
    sender->setTextAlignment(sys::TextAlignment::Center);
    sender->setTextColor(sys::Color::whiteColor());
    sender->setText((model_ && model_->user ? model_->user->nickName() : std::string()) + "的红包");
    card->addSubview(sender);
    openButton_ = sys::View::make<sys::Button>(sys::Rect{80, 180, 80, 80});
    openButton_->setTitle("開");
    openButton_->setBackgroundColor(sys::Color::rgb255(235, 205, 154));
    openButton_->layer().cornerRadius = 40;
    const std::weak_ptr<OpenAwardView> weakSelf = sys::sharedFrom(this);
    openButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickOpen();
    });
    card->addSubview(openButton_);
}

void OpenAwardView::viewWillApper(bool animated) {
    QYAnimationView::viewWillApper(animated);
    sys::Rect rect = frame();
    rect.origin.y -= rect.size.height;
    setFrame(rect);
    setDireciton(kDown);
}

void OpenAwardView::viewDidDisapper(bool animated) {
    QYAnimationView::viewDidDisapper(animated);
    removeFromSuperview();
}

void OpenAwardView::onClickOpen() {
    if (opening_) return;
    opening_ = true;
    const std::weak_ptr<OpenAwardView> weakSelf = sys::sharedFrom(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAcceptPath, HttpRequestEngine::kGet, 0, orderParams(), shared_from_this(),
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            if (const auto self = weakSelf.lock()) self->showAcceptedDetail();
        },
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (const auto self = weakSelf.lock()) self->opening_ = false;
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

sys::Value OpenAwardView::orderParams() const {
    const std::string orderID = model_ ? model_->orderID : std::string();
    return sys::Value::dictionary(
        {{"order_id", GlobalConfig::convertToString(sys::Value(orderID))}});
}

void OpenAwardView::showAcceptedDetail() {
    // The card's model predates the opening: the detail shows the red packet as it is now.
    const auto self = std::static_pointer_cast<OpenAwardView>(shared_from_this());
    const auto show = [self](std::shared_ptr<AwardResultModel> model) {
        auto detail = sys::ViewController::make<AwardResultVC>();
        detail->setModel(std::move(model));
        if (const auto navigator = AppDelegate::currentRootNavigator()) {
            navigator->pushViewController(detail, true);
        }
        self->removeFromSuperview();
    };
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kOrderPath, HttpRequestEngine::kGet, 0, orderParams(), nullptr,
        [show](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            show(AwardResultModel::modelWithData(
                TNDataWrapper::dataWrapperWithObject(reply["data"])));
        },
        [show, self](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            show(self->model_);  // opened all the same; the older state is all there is
        });
}
