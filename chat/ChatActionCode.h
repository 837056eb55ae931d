#pragma once

#include <string>

// The values of "action" in a message extension: what a payload message asks for or offers.
// Codes travel as the decimal text ("1" ... "8").
enum class ChatActionCode {
    AskBodySize = 1,        // "发来一个操作"; answered by ChatToolCode::BodySize
    AskWantedClothing = 2,  // "发来一个操作"
    AskPhotos = 3,          // "发来一个操作"
    GoodsPicks = 4,         // goods a goddess picked for him, in "goods"
    AskStyle = 5,           // "发来一个操作"
    Omnibus = 6,            // a recommended omnibus: "jid", "photo"
    RedPacket = 7,          // "【红包】": "msg", "order_id"
    SystemLine = 8,         // a system line inside the conversation (never sent by the app)
};

inline std::string toString(ChatActionCode code) {
    return std::to_string(static_cast<int>(code));
}
