#pragma once

#include <memory>

class MessageModel;

// Hears taps on the resend mark of the signed-in user's messages that failed.
class SmsResendDelegate {
public:
    virtual ~SmsResendDelegate() = default;

    virtual void onClickResend(const std::shared_ptr<MessageModel>& item) = 0;
};
