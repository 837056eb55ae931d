#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
}
class AwardResultModel;

// The goddess's card over the whole window for a red packet that waits to be opened: its open
// button accepts the red packet with the service and then shows the red packet's detail as the
// service reports it after the opening.
class OpenAwardView : public QYAnimationView {
public:
    static constexpr const char* kAcceptPath = "/callback/pay/accept_order";
    static constexpr const char* kOrderPath = "/callback/pay/get_order";

    explicit OpenAwardView(std::shared_ptr<AwardResultModel> model);

    void onClickOpen();

    const std::shared_ptr<AwardResultModel>& model() const { return model_; }
    const std::shared_ptr<sys::Button>& openButton() const { return openButton_; }

    // Shown, it drops into the place it was given from above; hidden, it leaves the window.
    void viewWillApper(bool animated) override;
    void viewDidDisapper(bool animated) override;

protected:
    void afterInit() override;

private:
    sys::Value orderParams() const;
    void showAcceptedDetail();

    std::shared_ptr<AwardResultModel> model_;
    bool opening_ = false;
    std::shared_ptr<sys::Button> openButton_;
};
