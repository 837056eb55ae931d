/*
 * Turns a conversation's messages into notice cards, skipping those without a usable payload.
 * Paging re-reads a growing window that ends at the newest message and rebuilds the whole list.
 * messagesRead_ counts messages, not cards, so skipped ones still move paging forward.
 */
#include "chat/SysListModel.h"

#include <limits>

#include "chat/MessageExt.h"
#include "chat/SysListItem.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(SysListModel, TNListModel);

namespace {

// The card of one message, when its extension carries a usable "system" payload.
std::shared_ptr<SysListItem> cardOf(const sys::IMMessage& message) {
    const sys::Value ext = message.ext();
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(ext)) return nullptr;
    // The payload is JSON text inside the extension, hence a second decoding step.
    const std::string payload = GlobalConfig::convertToString(ext[MessageExt::kSystem]);
    const auto decoded = sys::Json::decode(payload);
    if (!decoded || !GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(*decoded)) {
        return nullptr;
    }
    auto card = std::make_shared<SysListItem>();
    card->parseData(TNDataWrapper::dataWrapperWithObject(
        sys::Value(GlobalConfig::convertToDictionary((*decoded)["data"]))));
    return card;
}

}  // namespace

// Returns the total number of cards, not the number added.
std::size_t SysListModel::loadMessages() {
    const auto conversation = conversation_.lock();
    if (!conversation) return modelItemArray().size();
    const auto latest = conversation->latestMessage();
    // The reference lies one past the newest timestamp, so 5000 gives 5001; an empty conversation
    // uses the clock.
    const std::int64_t reference =
        latest ? latest->timestamp() + 1
               : static_cast<std::int64_t>(sys::RunLoop::main().now() * 1000) + 1;
    const auto messages = conversation->loadNumbersOfMessages(messagesRead_ + kPageSize, reference);
    // No growth means nothing further was loaded, so the present cards stay.
    if (messages.size() <= messagesRead_) return modelItemArray().size();
    messagesRead_ = messages.size();
    auto& cards = modelItemArray();
    cards.clear();
    // Cards are stored in the reverse of the loaded order.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (auto card = cardOf(**it)) cards.push_back(std::move(card));
    }
    return cards.size();
}

bool SysListModel::hasMoreData() const {
    const auto conversation = conversation_.lock();
    return conversation && conversation->messagesCount() > static_cast<std::int64_t>(messagesRead_);
}
