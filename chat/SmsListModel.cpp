/*
 * Holds the chat's rows and fills them from the conversation's stored messages, a page at a time.
 * The const load functions only read the conversation and hand back converted pages, while
 * showNewestPage, prependPage and addChatToMessage change the rows. Those three also maintain two
 * records that must stay in step with the rows: the keys of messages appended singly, and the
 * oldest message loaded so far, from which paging continues. The send functions pass text,
 * pictures and voice to ChatSendHelper and return the message without adding a row; a row appears
 * only through addChatToMessage or a loaded page.
 */
#include "chat/SmsListModel.h"

#include <algorithm>

#include "chat/ChatSendHelper.h"
#include "chat/MessageExt.h"
#include "chat/MessageModelManager.h"
#include "platform/kits/im/IMStore.h"

namespace {

// A message's sender and id: what the IM store keeps a message under in its conversation.
std::string keyOf(const sys::IMMessage& message) {
    // The line break keeps the two parts apart: without it, sender "ab" with id "c" and sender "a"
    // with id "bc" would share a key.
    return message.from() + '\n' + message.messageId();
}

// The cast is unchecked, so anything put into the rows must be a MessageModel. The reference
// points into the model and is good only while the item lives.
const sys::IMMessagePtr& messageOf(const std::shared_ptr<TNModelItem>& item) {
    return std::static_pointer_cast<MessageModel>(item)->message;
}

}  // namespace

SmsListModel::SmsListModel(sys::IMClient& client) : client_(client) {}

std::int64_t SmsListModel::numOfRowsInSection(std::int64_t) const {
    return static_cast<std::int64_t>(rows_.size());
}

std::shared_ptr<TNModelItem> SmsListModel::itemForIndexPath(std::int64_t, std::int64_t row) const {
    if (row < 0 || row >= static_cast<std::int64_t>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

// Keeps the order of the messages, which the callers rely on when they take the front item as the
// oldest.
SmsListModel::Items SmsListModel::convert(const std::vector<sys::IMMessagePtr>& messages) const {
    Items items;
    items.reserve(messages.size());
    for (const auto& message : messages) {
        items.push_back(MessageModelManager::modelWithMessage(message, client_));
    }
    return items;
}

std::optional<SmsListModel::Items> SmsListModel::loadNewestPage() const {
    // The conversation is held weakly and may be gone. Locking it once keeps it alive for the
    // whole load.
    const auto conversation = conversation_.lock();
    if (!conversation) return std::nullopt;
    // Older than the newest stored message: the phone's clock may run behind the service's
    // stamps, and a page asked for by the clock would then miss the newest messages.
    const auto latest = conversation->latestMessage();
    if (!latest) return std::nullopt;
    // The bound is exclusive, so 1 is added to take in the newest message itself: with a latest
    // stamp of 5000, the page is asked for before 5001.
    const auto messages = conversation->loadNumbersOfMessages(kPageSize, latest->timestamp() + 1);
    if (messages.empty()) return std::nullopt;
    return convert(messages);
}

std::optional<SmsListModel::Items> SmsListModel::loadPageBefore(
    const sys::IMMessagePtr& oldest) const {
    const auto conversation = conversation_.lock();
    if (!conversation || !oldest) return std::nullopt;
    // The message itself is the bound, not its time, so messages sharing its stamp can still be
    // told apart by arrival.
    const auto messages = conversation->loadMessagesBefore(*oldest, kPageSize);
    if (messages.empty()) return std::nullopt;
    return convert(messages);
}

std::size_t SmsListModel::prependPage(Items page) {
    // Must come before the erase. If all 20 messages of a page were already shown, nothing would
    // be left to read the oldest from, the anchor would stay put and the next load would fetch the
    // same page again.
    if (!page.empty())
        oldestLoaded_ = std::static_pointer_cast<MessageModel>(page.front())->message;
    // Looks only at the appended keys, not at the rows, so the cost depends on the page and not on
    // the length of the list.
    std::erase_if(page, [&](const auto& item) {
        const auto& message = messageOf(item);
        return message && appended_.contains(keyOf(*message));
    });
    rows_.insert(rows_.begin(), std::make_move_iterator(page.begin()),
                 std::make_move_iterator(page.end()));
    // The elements were moved out, but the vector keeps its size, so this is still the number of
    // rows added.
    return page.size();
}

sys::IMMessagePtr SmsListModel::pageAnchor() const {
    // Nothing is recorded when the list was started by addChatToMessage alone; the first row's
    // message then serves as the anchor.
    if (oldestLoaded_) return oldestLoaded_;
    return rows_.empty() ? nullptr : std::static_pointer_cast<MessageModel>(rows_.front())->message;
}

void SmsListModel::showNewestPage(Items page) {
    appended_.clear();
    // Read before the items are moved into the rows, which leaves the page's pointers null.
    oldestLoaded_ =
        page.empty() ? nullptr : std::static_pointer_cast<MessageModel>(page.front())->message;
    rows_.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
}

void SmsListModel::clear() {
    // The three go together: a leftover key would drop a message from a later page, and a leftover
    // anchor would name a message that no row shows.
    appended_.clear();
    oldestLoaded_ = nullptr;
    rows_.clear();
}

// With 45 messages stored, successive calls answer 20, 40, 45 and then 45 again. An unchanged
// count means that no row was added.
std::int64_t SmsListModel::loadMessages() {
    if (modelItemArray().empty()) {
        if (auto page = loadNewestPage()) showNewestPage(std::move(*page));
    } else if (auto page = loadPageBefore(pageAnchor())) {
        prependPage(std::move(*page));
    }
    return static_cast<std::int64_t>(modelItemArray().size());
}

bool SmsListModel::addChatToMessage(const sys::IMMessagePtr& message) {
    if (!message || showsMessage(*message)) return false;
    modelItemArray().push_back(MessageModelManager::modelWithMessage(message, client_));
    // The row goes to the end whatever its time, so an older page may bring the same message
    // again; the key lets prependPage leave it out.
    appended_.insert(keyOf(*message));
    return true;
}

bool SmsListModel::sameMessage(const sys::IMMessage& a, const sys::IMMessage& b) {
    if (&a == &b) return true;
    // The content is compared last, and only for the rare messages whose key matches.
    return a.messageId() == b.messageId() && a.from() == b.from() &&
           sys::IMStore::contentDigest(a) == sys::IMStore::contentDigest(b);
}

bool SmsListModel::showsMessage(const sys::IMMessage& message) const {
    return std::any_of(rows_.begin(), rows_.end(), [&](const auto& item) {
        // Rows without a message match nothing. Two messages with id "m1" from different senders
        // count as different, so both can have a row.
        const auto& shown = messageOf(item);
        return shown && sameMessage(*shown, message);
    });
}

std::optional<std::size_t> SmsListModel::rowOf(const sys::IMMessage& message) const {
    const std::string key = keyOf(message);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const auto& shown = messageOf(rows_[row]);
        // Unlike showsMessage, this ignores the content, so a message is still found after its
        // content has changed. If several rows share a key, the first one is answered.
        if (shown && (shown.get() == &message || keyOf(*shown) == key)) return row;
    }
    return std::nullopt;
}

std::string SmsListModel::chatter() const {
    const auto conversation = conversation_.lock();
    return conversation ? conversation->chatter() : std::string();
}

sys::Value SmsListModel::extWith(const sys::Value& extra) const {
    // A base extension that is not a dictionary counts as an empty one, so the result then starts
    // from nothing but the extra entries.
    const auto base = extInfo_.asDictionary();
    return MessageExt::assemble(base ? *base : sys::Dictionary{}, extra);
}

sys::Value SmsListModel::ownExt() const {
    return extInfo_.deepCopy();
}

sys::IMMessagePtr SmsListModel::sendTextMessage(const std::string& text) {
    return ChatSendHelper::sendTextMessageWithString(text, chatter(), false, false, ownExt(),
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
    return ChatSendHelper::sendImageMessageWithImage(image, chatter(), false, false, ownExt(),
                                                     client_);
}

sys::IMMessagePtr SmsListModel::sendAudioMessage(const sys::IMMessageBody& voice) {
    return ChatSendHelper::sendVoice(voice, chatter(), false, false, ownExt(), client_);
}

sys::IMMessagePtr SmsListModel::sendPromptMessage(const std::string& text) {
    // The marker is put straight in front of the text, so "hi" goes out as "---[prompt]---hi",
    // with the base extension alone.
    return sendTextMessage(kPromptFormat + text);
}
