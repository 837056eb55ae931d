#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/kits/im/IMConversation.h"
#include "ui/TNListModel.h"

// The system account's notices, newest first, read from the conversation's messages: each
// message whose extension carries a "system" payload gives one card.
class SysListModel : public TNListModel {
public:
    static constexpr std::size_t kPageSize = 20;

    // The screen holds the conversation; the model only refers to it.
    void setConversation(const sys::IMConversationPtr& conversation) {
        conversation_ = conversation;
    }
    sys::IMConversationPtr conversation() const { return conversation_.lock(); }

    // Reads the newest (messages read so far + kPageSize) messages and rebuilds the cards when
    // that brings more messages; answers the number of cards.
    std::size_t loadMessages();
    // True while the conversation holds more messages than have been read (messages without a
    // payload count, though they give no card).
    bool hasMoreData() const override;

private:
    std::weak_ptr<sys::IMConversation> conversation_;
    std::size_t messagesRead_ = 0;
};
