#include "chat/SmsListModel.h"

#include "chat/ChatSendHelper.h"
#include "chat/MessageExt.h"
#include "chat/MessageModelManager.h"

SmsListModel::SmsListModel(sys::IMClient& client) : client_(client) {}

std::optional<SmsListModel::Items> SmsListModel::loadMessagesPage(std::size_t shownCount) const {
    const auto conversation = conversation_.lock();
    if (!conversation) return std::nullopt;
    // Older than the newest stored message: the phone's clock may run behind the service's
    // stamps, and a page asked for by the clock would then miss the newest messages.
    const auto latest = conversation->latestMessage();
    if (!latest) return std::nullopt;
    const std::int64_t before = latest->timestamp() + 1;
    const auto messages = conversation->loadNumbersOfMessages(shownCount + kPageSize, before);
    if (messages.size() <= shownCount) return std::nullopt;
    Items items;
    items.reserve(messages.size());
    for (const auto& message : messages) {
        items.push_back(MessageModelManager::modelWithMessage(message, client_));
    }
    return items;
}

std::int64_t SmsListModel::loadMessages() {
    if (auto page = loadMessagesPage(modelItemArray().size())) setModelItemArray(std::move(*page));
    return static_cast<std::int64_t>(modelItemArray().size());
}

bool SmsListModel::addChatToMessage(const sys::IMMessagePtr& message) {
    if (!message) return false;
    const std::string id = message->messageId();
    for (const auto& item : modelItemArray()) {
        if (std::static_pointer_cast<MessageModel>(item)->messageId() == id) return false;
    }
    modelItemArray().push_back(MessageModelManager::modelWithMessage(message, client_));
    return true;
}

std::string SmsListModel::chatter() const {
    const auto conversation = conversation_.lock();
    return conversation ? conversation->chatter() : std::string();
}

sys::Value SmsListModel::extWith(const sys::Value& extra) const {
    const auto base = extInfo_.asDictionary();
    return MessageExt::assemble(base ? *base : sys::Dictionary{}, extra);
}

sys::IMMessagePtr SmsListModel::sendTextMessage(const std::string& text) {
    return ChatSendHelper::sendTextMessageWithString(text, chatter(), false, false, extInfo_,
                                                     client_);
}

sys::IMMessagePtr SmsListModel::sendTextMessage(const std::string& text, const sys::Value& extra) {
    return ChatSendHelper::sendTextMessageWithString(text, chatter(), false, false, extWith(extra),
                                                     client_);
}

sys::IMMessagePtr SmsListModel::sendActionMessage(const std::string& text,
                                                  const sys::Value& extra) {
    return sendTextMessage(text, extra);
}

sys::IMMessagePtr SmsListModel::sendImageMessage(const sys::ImagePtr& image) {
    return ChatSendHelper::sendImageMessageWithImage(image, chatter(), false, false, extInfo_,
                                                     client_);
}

sys::IMMessagePtr SmsListModel::sendAudioMessage(const sys::IMMessageBody& voice) {
    return ChatSendHelper::sendVoice(voice, chatter(), false, false, extInfo_, client_);
}

sys::IMMessagePtr SmsListModel::sendPromptMessage(const std::string& text) {
    return sendTextMessage(kPromptFormat + text);
}
