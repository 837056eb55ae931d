#include "rewards/AwardResultVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "rewards/AwardResultModel.h"

SYS_REGISTER_CLASS(AwardResultVC, TNBaseViewController);

namespace {

std::shared_ptr<sys::Label> line(double y, double fontSize, const std::string& text) {
    auto label = sys::View::make<sys::Label>(sys::Rect{0, y, 320, fontSize + 10});
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setFont(sys::Font::system(fontSize));
    label->setText(text);
    return label;
}

}  // namespace

void AwardResultVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
}

void AwardResultVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    const AwardResultModel empty;
    const AwardResultModel& model = model_ ? *model_ : empty;
    const std::string sender = model.user ? model.user->nickName() : std::string();
    titleLabel_ = line(30, 16, sender + "的红包");
    messageLabel_ = line(60, 12, "留言：" + model.payMessage);
    const bool man = UserCenter::currentUserGender() == 1;
    amountLabel_ = line(100, 30, (man ? model.money : model.point) + (man ? " 元" : " 积分"));
    for (const auto& label :
         {titleLabel_, messageLabel_, amountLabel_, line(150, 11, model.alertMessage)}) {
        view()->addSubview(label);
    }
}
