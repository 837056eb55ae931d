#include "rewards/OpenAwardView.h"

#include "account/UserInfo.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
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
    const std::weak_ptr<OpenAwardView> weakSelf = sys::sharedFrom(this);
    const std::string orderID = model_ ? model_->orderID : std::string();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAcceptPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"order_id", GlobalConfig::convertToString(sys::Value(orderID))}}),
        shared_from_this(),
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            const auto self = weakSelf.lock();
            if (!self) return;
            auto detail = sys::ViewController::make<AwardResultVC>();
            detail->setModel(self->model_);
            const auto navigator = AppDelegate::currentRootNavigator();
            if (navigator) navigator->pushViewController(detail, true);
            self->removeFromSuperview();
        },
        [](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}
