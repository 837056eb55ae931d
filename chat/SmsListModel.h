#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Image.h"
#include "ui/TNListModel.h"

// The chat's list: the conversation's messages as rows, oldest first, paged from the IM
// client's store by 20, and the send operations through which every sender of the chat makes
// its messages (each carries a copy of its own of the chat's base extension, "sender" and
// "target").
//
// The item list belongs to the main run loop. A history page is built from the store on any
// thread (loadNewestPage, loadPageBefore) and installed on the main run loop: the newest page
// as the list, an older one above the rows shown (prependPage), which stay as they are, so a
// page costs the same with 50,000 rows shown as with 50.
class SmsListModel : public TNListModel {
public:
    // The rows, oldest first: a deque, so that an older page goes in front without moving the
    // rows shown. The chat's rows live here; the base's own item list stays empty.
    using Rows = std::deque<std::shared_ptr<TNModelItem>>;

    static constexpr std::size_t kPageSize = 20;
    static constexpr const char* kPromptFormat = "---[prompt]---";

    explicit SmsListModel(sys::IMClient& client = sys::IMClient::shared());

    Rows& modelItemArray() { return rows_; }
    const Rows& modelItemArray() const { return rows_; }
    std::int64_t numOfRowsInSection(std::int64_t section) const override;
    std::shared_ptr<TNModelItem> itemForIndexPath(std::int64_t section,
                                                  std::int64_t row) const override;

    std::shared_ptr<sys::IMConversation> conversation() const { return conversation_.lock(); }
    void setConversation(std::weak_ptr<sys::IMConversation> conversation) {
        conversation_ = std::move(conversation);
    }
    // The base extension; a dictionary shared with the chat, so that a later change of the
    // other user's avatar reaches later messages. Each message is sent with a deep copy of it:
    // a change made after a message was written never reaches that message, whose stored row
    // and first packet must stay alike.
    const sys::Value& extInfo() const { return extInfo_; }
    void setExtInfo(sys::Value extInfo) { extInfo_ = std::move(extInfo); }

    // The newest kPageSize messages, converted, oldest first; none when none are stored. Any
    // thread.
    std::optional<Items> loadNewestPage() const;
    // The page above a list that starts with `oldest`: the kPageSize messages stored before it
    // (by time, then arrival), converted, oldest first; none when there are none. Any thread.
    std::optional<Items> loadPageBefore(const sys::IMMessagePtr& oldest) const;
    // Puts the page above the rows shown, leaving out the messages a row shows already (one
    // appended out of time order); answers how many rows it added. The next older page is asked
    // for before the page's oldest message even when every one of them showed already.
    std::size_t prependPage(Items page);
    // The message the next older page is asked for before: the oldest of the pages loaded,
    // else the first row's; none while no row shows.
    sys::IMMessagePtr pageAnchor() const;
    // Installs the newest page as the list (nothing shown before it stays).
    void showNewestPage(Items page);
    void clear();
    // Loads the next page at once and shows it: the newest when no row shows, else the one
    // above the rows; answers the item count afterwards.
    std::int64_t loadMessages();
    // Appends the message's row; nothing for none, or for a message a row already shows (a
    // page built while the message was being sent holds it already). True when appended.
    bool addChatToMessage(const sys::IMMessagePtr& message);
    // Whether a row shows this very message.
    bool showsMessage(const sys::IMMessage& message) const;
    // One message, as the IM store knows it: the same sender, id and content. Ids are the
    // sender's own, so a partner's message may carry an id of one of mine.
    static bool sameMessage(const sys::IMMessage& a, const sys::IMMessage& b);
    // The row of the message with this sender and id (its state may have changed since).
    std::optional<std::size_t> rowOf(const sys::IMMessage& message) const;

    sys::IMMessagePtr sendTextMessage(const std::string& text);
    // With every entry of `extra` set into a copy of the base extension (extra wins).
    sys::IMMessagePtr sendTextMessage(const std::string& text, const sys::Value& extra);
    sys::IMMessagePtr sendActionMessage(const std::string& text, const sys::Value& extra);
    sys::IMMessagePtr sendImageMessage(const sys::ImagePtr& image);
    sys::IMMessagePtr sendAudioMessage(const sys::IMMessageBody& voice);
    sys::IMMessagePtr sendPromptMessage(const std::string& text);

    sys::IMClient& client() const { return client_; }
    // The conversation's chat id; "" without a conversation.
    std::string chatter() const;
    // The extension a message with `extra` gets: the base extension with every entry of
    // `extra` set into a copy (extra wins).
    sys::Value extWith(const sys::Value& extra) const;

private:
    Items convert(const std::vector<sys::IMMessagePtr>& messages) const;
    // A copy of the base extension that shares nothing with it.
    sys::Value ownExt() const;

    sys::IMClient& client_;
    std::weak_ptr<sys::IMConversation> conversation_;
    sys::Value extInfo_;
    Rows rows_;
    // The messages (sender and id) of the rows appended one by one since the newest page: the only
    // rows an older page may show again (its messages come before the first row in the store).
    std::unordered_set<std::string> appended_;
    // The oldest message of the pages loaded since the list was last emptied.
    sys::IMMessagePtr oldestLoaded_;
};
