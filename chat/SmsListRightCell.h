#pragma once

#include <memory>

#include "chat/SmsListCell.h"

namespace sys {
class Button;
}  // namespace sys

// The avatar row of the signed-in user's messages. A tap on the avatar opens the signed-in user's
// own profile. Beside the row's content, on its left, a message on its way shows "发送中" and
// one that failed the resend mark, a tap on which hands the row's item to the delegate
// (SmsResendDelegate).
class SmsListRightCell : public SmsListCell {
public:
    static constexpr const char* kDeliveringText = "发送中";
    static constexpr const char* kResendTitle = "!";
    static constexpr double kResendSize = 18;

    using SmsListCell::SmsListCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void layoutSubviews() override;

    const std::shared_ptr<sys::Label>& deliveringLabel() const { return deliveringLabel_; }
    const std::shared_ptr<sys::Button>& resendButton() const { return resendButton_; }

protected:
    void afterInit() override;

private:
    void onClickResend();

    std::shared_ptr<sys::Label> deliveringLabel_;
    std::shared_ptr<sys::Button> resendButton_;
};
