#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class Label;
}  // namespace sys
class AwardResultModel;
class QYAvatarView;

// The goddess's card over the whole window for a red packet that waits to be opened: who sent
// it and his message; its open button accepts the red packet with the service (the spinner
// turns meanwhile) and then shows the red packet's detail as the service reports it after the
// opening. A touch beside the card closes it unopened.
class OpenAwardView : public QYAnimationView {
public:
    static constexpr const char* kAcceptPath = "/callback/pay/accept_order";
    static constexpr const char* kOrderPath = "/callback/pay/get_order";
    static constexpr const char* kScaleKeyPath = "transform.scale";
    static constexpr double kScaleDuration = 0.3;

    explicit OpenAwardView(std::shared_ptr<AwardResultModel> model);

    void onClickOpen();
    // Shown, the card grows from nothing; hidden, it shrinks away and the view leaves the
    // window (at once when not animated).
    void viewShow(bool show, bool animated) override;

    const std::shared_ptr<AwardResultModel>& model() const { return model_; }
    const std::shared_ptr<sys::View>& contentView() const { return contentView_; }
    const std::shared_ptr<QYAvatarView>& senderAvatar() const { return senderAvatar_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<sys::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<sys::Button>& openButton() const { return openButton_; }

protected:
    void afterInit() override;

private:
    void setupView();
    void showViewAnimation(double duration);
    void hiddenViewAnimation(double duration);
    sys::Value orderParams() const;
    void showAcceptedDetail();

    std::shared_ptr<AwardResultModel> model_;
    bool opening_ = false;
    std::shared_ptr<sys::View> contentView_;
    std::shared_ptr<QYAvatarView> senderAvatar_;
    std::shared_ptr<sys::Label> nicknameLabel_;
    std::shared_ptr<sys::Label> messageLabel_;
    std::shared_ptr<sys::Button> openButton_;
};
