#include "chat/SmsListModel.h"

#include "chat/ChatSendHelper.h"
#include "chat/MessageExt.h"
#include "chat/MessageModelManager.h"

SmsListModel::SmsListModel(sys::IMClient& client) : client_(client) {}

std::int64_t SmsListModel::numOfRowsInSection(std::int64_t) const {
    return static_cast<std::int64_t>(rows_.size());
}

std::shared_ptr<TNModelItem> SmsListModel::itemForIndexPath(std::int64_t, std::int64_t row) const {
    if (row < 0 || row >= static_cast<std::int64_t>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

SmsListModel::Items SmsListModel::convert(const std::vector<sys::IMMessagePtr>& messages) const {
    Items items;
    items.reserve(messages.size());
    for (const auto& message : messages) {
        items.push_back(MessageModelManager::modelWithMessage(message, client_));
    }
    return items;
}

std::optional<SmsListModel::Items> SmsListModel::loadNewestPage() const {
    const auto conversation = conversation_.lock();
    if (!conversation) return std::nullopt;
    // Older than the newest stored message: the phone's clock may run behind the service's
    // stamps, and a page asked for by the clock would then miss the newest messages.
    const auto latest = conversation->latestMessage();
    if (!latest) return std::nullopt;
    const auto messages = conversation->loadNumbersOfMessages(kPageSize, latest->timestamp() + 1);
    if (messages.empty()) return std::nullopt;
    return convert(messages);
}

std::optional<SmsListModel::Items> SmsListModel::loadPageBefore(
    const sys::IMMessagePtr& oldest) const {
    const auto conversation = conversation_.lock();
    if (!conversation || !oldest) return std::nullopt;
    const auto messages = conversation->loadMessagesBefore(*oldest, kPageSize);
    if (messages.empty()) return std::nullopt;
    return convert(messages);
}

std::size_t SmsListModel::prependPage(Items page) {
    if (!page.empty())
        oldestLoaded_ = std::static_pointer_cast<MessageModel>(page.front())->message;
    std::erase_if(page, [&](const auto& item) {
        return appended_.contains(std::static_pointer_cast<MessageModel>(item)->messageId());
    });
    rows_.insert(rows_.begin(), std::make_move_iterator(page.begin()),
                 std::make_move_iterator(page.end()));
    return page.size();
}

sys::IMMessagePtr SmsListModel::pageAnchor() const {
    if (oldestLoaded_) return oldestLoaded_;
    return rows_.empty() ? nullptr : std::static_pointer_cast<MessageModel>(rows_.front())->message;
}

void SmsListModel::showNewestPage(Items page) {
    appended_.clear();
    oldestLoaded_ =
        page.empty() ? nullptr : std::static_pointer_cast<MessageModel>(page.front())->message;
    rows_.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
}

void SmsListModel::clear() {
    appended_.clear();
    oldestLoaded_ = nullptr;
    rows_.clear();
}

std::int64_t SmsListModel::loadMessages() {
    if (modelItemArray().empty()) {
        if (auto page = loadNewestPage()) showNewestPage(std::move(*page));
    } else if (auto page = loadPageBefore(pageAnchor())) {
        prependPage(std::move(*page));
    }
    return static_cast<std::int64_t>(modelItemArray().size());
}

bool SmsListModel::addChatToMessage(const sys::IMMessagePtr& message) {
    if (!message) return false;
    const std::string id = message->messageId();
    for (const auto& item : modelItemArray()) {
        if (std::static_pointer_cast<MessageModel>(item)->messageId() == id) return false;
    }
    modelItemArray().push_back(MessageModelManager::modelWithMessage(message, client_));
    appended_.insert(id);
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
