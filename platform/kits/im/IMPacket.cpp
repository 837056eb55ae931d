/*
 * Turns a packet into one JSON dictionary and back, with decode reading the same keys that encode
 * writes.
 */
#include "platform/kits/im/IMPacket.h"

#include "platform/foundation/Json.h"

namespace sys {

std::string IMPacket::encode() const {
    // Bodies that are not an array go out as an empty one, because decode refuses a packet whose
    // "bodies" is not an array.
    Dictionary packet{{"id", id},
                      {"from", from},
                      {"to", to},
                      {"chat_type", conversationType},
                      {"time", timestamp},
                      {"encrypted", encrypted},
                      {"bodies", bodies.isArray() ? bodies : Value::array()}};
    if (ext.isDictionary()) packet.append("ext", ext);
    return Json::encode(Value(std::move(packet)));
}

std::optional<IMPacket> IMPacket::decode(std::string_view text) {
    const std::optional<Value> value = Json::decode(text);
    if (!value || !value->isDictionary()) return std::nullopt;
    const Value& v = *value;
    // Only these three fields decide whether the text is a packet; one without "from" or "time" is
    // not refused here.
    if (!v["id"].isString() || !v["to"].isString() || !v["bodies"].isArray()) return std::nullopt;
    IMPacket packet;
    packet.id = v["id"].asString();
    packet.from = v["from"].asString();
    packet.to = v["to"].asString();
    packet.conversationType = v["chat_type"].asInt();
    packet.timestamp = v["time"].asInt();
    packet.encrypted = v["encrypted"].asBool();
    packet.bodies = v["bodies"];
    // An "ext" of another type is dropped without refusing the packet.
    if (v["ext"].isDictionary()) packet.ext = v["ext"];
    return packet;
}

}  // namespace sys
