// IM messages as they arrive from the service: a packet decodes or not, its bodies map to
// message bodies whose wire form maps back to the same body, and the chat picks a row for any
// extension.
#include "chat/MessageExt.h"
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/kits/im/IMPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto packet = sys::IMPacket::decode(fuzz::textOf(data, size));
    if (!packet) return 0;
    FUZZ_CHECK(sys::IMPacket::decode(packet->encode()));
    for (const sys::Value& record : *packet->bodies.asArray()) {
        const auto body = sys::IMMessageBody::fromWireRecord(record);
        if (!body) continue;
        const sys::Value wire = body->wireRecord();
        const auto again = sys::IMMessageBody::fromWireRecord(wire);
        FUZZ_CHECK(again);
        FUZZ_CHECK(sys::Json::encode(again->wireRecord()) == sys::Json::encode(wire));
    }
    for (std::int64_t type = 0; type <= 6; ++type) (void)MessageExt::cellFor(type, packet->ext);
    return 0;
}
