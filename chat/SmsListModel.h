#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Image.h"
#include "ui/TNListModel.h"

// The chat's list: the conversation's messages as rows, oldest first, paged from the IM
// client's store by 20, and the send operations through which every sender of the chat makes
// its messages (each carries the chat's base extension, "sender" and "target").
//
// The item list belongs to the main run loop. A history page is built from the store on any
// thread (loadMessagesPage) and installed on the main run loop (setModelItemArray).
class SmsListModel : public TNListModel {
public:
    static constexpr std::size_t kPageSize = 20;
    static constexpr const char* kPromptFormat = "---[prompt]---";

    explicit SmsListModel(sys::IMClient& client = sys::IMClient::shared());

    std::shared_ptr<sys::IMConversation> conversation() const { return conversation_.lock(); }
    void setConversation(std::weak_ptr<sys::IMConversation> conversation) {
        conversation_ = std::move(conversation);
    }
    // The base extension; a dictionary shared with the chat, so that a later change of the
    // other user's avatar reaches later messages.
    const sys::Value& extInfo() const { return extInfo_; }
    void setExtInfo(sys::Value extInfo) { extInfo_ = std::move(extInfo); }

    // The page after `shownCount` rows: the newest shownCount + 20 messages, converted anew;
    // none when the store holds no more than `shownCount`. Any thread.
    std::optional<Items> loadMessagesPage(std::size_t shownCount) const;
    // Loads and installs the next page at once; answers the item count afterwards.
    std::int64_t loadMessages();
    // Appends the message's row; nothing for none, or for a message a row already shows (a
    // page built while the message was being sent holds it already). True when appended.
    bool addChatToMessage(const sys::IMMessagePtr& message);

    sys::IMMessagePtr sendTextMessage(const std::string& text);
    // With every entry of `extra` set into a copy of the base extension (extra wins).
    sys::IMMessagePtr sendTextMessage(const std::string& text, const sys::Value& extra);
    sys::IMMessagePtr sendActionMessage(const std::string& text, const sys::Value& extra);
    sys::IMMessagePtr sendImageMessage(const sys::ImagePtr& image);
    sys::IMMessagePtr sendAudioMessage(const sys::IMMessageBody& voice);
    sys::IMMessagePtr sendPromptMessage(const std::string& text);

    sys::IMClient& client() const { return client_; }

private:
    std::string chatter() const;
    sys::Value extWith(const sys::Value& extra) const;

    sys::IMClient& client_;
    std::weak_ptr<sys::IMConversation> conversation_;
    sys::Value extInfo_;
};
