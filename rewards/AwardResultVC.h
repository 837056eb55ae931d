#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
class Label;
class View;
}  // namespace sys
class AwardResultModel;
class QYAvatarView;

// "红包详情": who sent the red packet (his avatar opens his profile), its message, the amount
// (yuan for a man, points for a goddess) and the service's hint. A goddess whose red packet
// came with a page about points reaches it from the points button.
class AwardResultVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "红包详情";
    static constexpr const char* kPointTitle = "积分有什么用？";
    static constexpr double kFigureFontSize = 25;
    static constexpr double kLineFontSize = 10;

    const std::shared_ptr<AwardResultModel>& model() const { return model_; }
    void setModel(std::shared_ptr<AwardResultModel> model) { model_ = std::move(model); }

    void viewDidLoad() override;
    void initializeView() override;
    // Opens the page about points when its address is a web address.
    void onClickPointButton();

    const std::shared_ptr<sys::View>& avatarView() const { return avatarView_; }
    const std::shared_ptr<QYAvatarView>& senderAvatar() const { return senderAvatar_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<sys::Label>& msgLabel() const { return msgLabel_; }
    const std::shared_ptr<sys::Label>& moneyLabel() const { return moneyLabel_; }
    const std::shared_ptr<sys::Label>& alertLabel() const { return alertLabel_; }
    const std::shared_ptr<sys::Button>& pointButton() const { return pointButton_; }

private:
    void showAmount(const AwardResultModel& model);

    std::shared_ptr<AwardResultModel> model_;
    std::shared_ptr<sys::View> avatarView_;
    std::shared_ptr<QYAvatarView> senderAvatar_;
    std::shared_ptr<sys::Label> nicknameLabel_;
    std::shared_ptr<sys::Label> msgLabel_;
    std::shared_ptr<sys::Label> moneyLabel_;
    std::shared_ptr<sys::Label> alertLabel_;
    std::shared_ptr<sys::Button> pointButton_;
};
