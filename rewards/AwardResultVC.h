#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

namespace sys {
class Label;
}
class AwardResultModel;

// "红包详情": who sent the red packet, its message, the amount (yuan for a man, points for a
// goddess) and the service's hint.
class AwardResultVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "红包详情";

    const std::shared_ptr<AwardResultModel>& model() const { return model_; }
    void setModel(std::shared_ptr<AwardResultModel> model) { model_ = std::move(model); }

    void viewDidLoad() override;
    void initializeView() override;

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<sys::Label>& amountLabel() const { return amountLabel_; }

private:
    std::shared_ptr<AwardResultModel> model_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> messageLabel_;
    std::shared_ptr<sys::Label> amountLabel_;
};
