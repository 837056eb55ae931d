#pragma once

#include <memory>

class MessageModel;

// Hears taps on the chat's red-packet rows.
class SmsAwardCellDelegate {
public:
    virtual ~SmsAwardCellDelegate() = default;

    virtual void onClickAwardCell(const std::shared_ptr<MessageModel>& item) { (void)item; }
};
