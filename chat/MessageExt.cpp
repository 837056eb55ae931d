/*
 * Builds the extension of an outgoing message and reads the extension of a stored or received one.
 * Reading by message starts at trustedExt(), which checks the sender entry against the account the
 * message came from; cellForMessage() and otherUserID() work on its result. The functions that
 * take a bare extension do no such check, so their caller must pass a trusted one. Nothing here
 * keeps state or changes the message.
 */
#include "chat/MessageExt.h"

#include "account/UserCenter.h"
#include "chat/ChatActionCode.h"
#include "chat/ChatToolCode.h"
#include "chat/LianxuPushManger.h"
#include "ui/GlobalConfig.h"

namespace {

// The type must match as well as the text: the string "7" equals code "7", the number 7 does not.
bool is(const sys::Value& value, const std::string& code) {
    return value.isString() && value.asString() == code;
}

bool isNonEmptyString(const sys::Value& value) {
    return GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(value);
}

MessageExt::Cell textCell(const sys::Value& ext) {
    using Cell = MessageExt::Cell;
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(ext)) return Cell::Text;
    const sys::Value& action = ext[MessageExt::kAction];
    const bool hasGoods = isNonEmptyString(ext[MessageExt::kGoods]);
    // This test comes first, so a liked-goods "finish" outranks the action: finish "4" with action
    // "6" and goods "7" gives Goods, not Omnibus. Without goods it falls back to Text at once and
    // the action is not consulted.
    if (is(ext[MessageExt::kFinish], toString(ChatToolCode::LikedGoods)) ||
        is(action, toString(ChatActionCode::GoodsPicks))) {
        return hasGoods ? Cell::Goods : Cell::Text;
    }
    if (is(action, toString(ChatActionCode::Omnibus))) return Cell::Omnibus;
    if (is(action, toString(ChatActionCode::RedPacket))) return Cell::RedPacket;
    if (is(action, toString(ChatActionCode::SystemLine))) return Cell::SystemLine;
    // Codes not handled above, unknown ones such as "9" included, still get a row; goods decide
    // which.
    if (isNonEmptyString(action)) return hasGoods ? Cell::Goods : Cell::Action;
    return Cell::Text;
}

}  // namespace

sys::Dictionary MessageExt::assemble(const sys::Dictionary& base, const sys::Value& payload) {
    sys::Dictionary ext;
    ext.reserve(base.size());
    for (const auto& [key, value] : base) ext.append(key, value.deepCopy());
    if (GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(payload)) {
        // Set replaces an entry the base already has, so the payload wins on a shared key; new
        // keys follow those of the base.
        for (const auto& [key, value] : *payload.asDictionary()) ext.set(key, value.deepCopy());
    }
    return ext;
}

MessageExt::Cell MessageExt::cellFor(std::int64_t bodyType, const sys::Value& ext) {
    switch (static_cast<sys::IMBodyType>(bodyType)) {
        case sys::IMBodyType::Text:
            return textCell(ext);
        case sys::IMBodyType::Image:
            return Cell::Image;
        case sys::IMBodyType::Voice:
            return Cell::Voice;
        default:
            return Cell::None;
    }
}

MessageExt::Cell MessageExt::cellForMessage(const sys::IMMessage& message) {
    const auto body = message.firstBody();
    if (!body) return Cell::None;
    return cellFor(static_cast<std::int64_t>(body->type), trustedExt(message));
}

sys::Value MessageExt::trustedExt(const sys::IMMessage& message) {
    const sys::Value ext = message.ext();
    // A value that is no dictionary holds no claim about a sender, and textCell() reads it as
    // plain text.
    if (!ext.isDictionary()) return ext;
    const std::string from = message.from();
    if (from == LianxuPushManger::systemChatID()) return ext;
    const sys::Value& uid = ext[kSender][kUid];
    // Both sides are compared as chat ids, since the message carries a chat id and the extension a
    // user id.
    if (isNonEmptyString(uid) && LianxuPushManger::chatIDForUserID(uid.asString()) == from) {
        return ext;
    }
    // Only what this phone wrote itself is kept.
    sys::Dictionary local;
    if (const sys::Value& played = ext[kIsPlayed]; !played.isNone()) local.set(kIsPlayed, played);
    return local;
}

sys::Dictionary MessageExt::otherUser(const sys::Value& ext, const std::string& currentUserID) {
    const sys::Value& sender = ext[kSender];
    const sys::Value& uid = sender[kUid];
    // An empty current id can never match, because the uid must be non-empty; the sender then
    // counts as the other user.
    const bool mine = isNonEmptyString(uid) && uid.asString() == currentUserID;
    const sys::Value& other = mine ? ext[kTarget] : sender;
    return other.isDictionary() ? *other.asDictionary() : sys::Dictionary();
}

// Gives "" when the extension is not trusted, as the reduced dictionary has no user entries.
std::string MessageExt::otherUserID(const sys::IMMessage& message) {
    return stringForKey(sys::Value(otherUser(trustedExt(message), UserCenter::currentUserID())),
                        kUid);
}

std::optional<std::string> MessageExt::receiptToolCode(const sys::Value& ext) {
    for (ChatToolCode code :
         {ChatToolCode::BodySize, ChatToolCode::WantedClothing, ChatToolCode::Photos}) {
        if (is(ext[kFinish], toString(code))) return toString(code);
    }
    return std::nullopt;
}

std::string MessageExt::stringForKey(const sys::Value& dictionary, std::string_view key) {
    return GlobalConfig::convertToString(dictionary[key]);
}

bool MessageExt::isPlayed(const sys::Value& ext) {
    return ext[kIsPlayed].asBool();
}
