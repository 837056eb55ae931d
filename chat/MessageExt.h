#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMStore.h"

// The extension dictionary every message of the chat carries: the two users of the
// conversation ("sender", "target": {"uid", "nickname", "avatar"}) and the payload of payload
// messages (a ChatActionCode in "action", a ChatToolCode in "finish", and their data). The IM
// service carries it unchanged; "isPlayed" is only ever written to this phone's own store.
//
// A received extension speaks for its sender only when the sender entry's user is the account
// the IM service says sent the message: trustedExt() keeps nothing else of a message that
// claims to be someone else's, so it shows as plain text from its real sender and opens nothing.
class MessageExt {
public:
    static constexpr const char* kSender = "sender";
    static constexpr const char* kTarget = "target";
    static constexpr const char* kAction = "action";
    static constexpr const char* kFinish = "finish";
    static constexpr const char* kGoods = "goods";
    static constexpr const char* kJid = "jid";
    static constexpr const char* kPhoto = "photo";
    static constexpr const char* kMsg = "msg";
    static constexpr const char* kOrderId = "order_id";
    static constexpr const char* kIsPlayed = sys::IMStore::kPlayedMark;
    static constexpr const char* kSystem = "system";
    // Keys of a user entry.
    static constexpr const char* kUid = "uid";
    static constexpr const char* kNickname = "nickname";
    static constexpr const char* kAvatar = "avatar";

    // The row that draws a message.
    enum class Cell { Text, Image, Voice, Goods, Omnibus, RedPacket, SystemLine, Action, None };

    MessageExt() = delete;

    // A new copy of the chat's base extension with every entry of the payload set into it
    // (nothing when the payload is not a dictionary with at least one entry). The copy shares
    // no dictionary or array with either: what changes them later leaves it as it is.
    static sys::Dictionary assemble(const sys::Dictionary& base, const sys::Value& payload);

    // The row of a message with that first body type (1 text ... 5 voice) and extension: only
    // text bodies consult the extension; video, location and bodiless messages get no row.
    static Cell cellFor(std::int64_t bodyType, const sys::Value& ext);
    // The same for a message, on its trusted extension.
    static Cell cellForMessage(const sys::IMMessage& message);

    // The message's extension as far as it can be believed (see above). Messages of the system
    // account are the service's own and are believed whole.
    static sys::Value trustedExt(const sys::IMMessage& message);

    // The other user of a message: "target" when the "uid" of "sender" is the signed-in user's
    // (non-empty) id, else "sender"; an empty dictionary when that entry is none.
    static sys::Dictionary otherUser(const sys::Value& ext, const std::string& currentUserID);

    // The id of the other user of a message for the signed-in user, from its trusted
    // extension: its verified sender when it was received, its target when this phone sent it.
    static std::string otherUserID(const sys::IMMessage& message);

    // The tool code of an answer whose arrival the open chat announces ("1", "2" or "3").
    static std::optional<std::string> receiptToolCode(const sys::Value& ext);

    // A value read as text: anything but a non-empty string reads as "".
    static std::string stringForKey(const sys::Value& dictionary, std::string_view key);

    // The play mark of a voice message (absent reads as not played).
    static bool isPlayed(const sys::Value& ext);
};
