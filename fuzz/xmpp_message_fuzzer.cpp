// IM messages as XMPP stanzas from the server (the element tree the XML parser hands over, built
// here from the fuzzer's bytes): a stanza gives a packet or a stated problem, delay stamps read
// or not, and a packet sent again arrives with the same bodies and extension.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/XmppPacketCodec.h"

namespace {

constexpr const char* kDomain = "localhost";

std::string drawAddress(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return "alice@localhost/phone";
        case 1:
            return input.ConsumeRandomLengthString(12) + "@localhost";
        default:
            return input.ConsumeRandomLengthString(40);
    }
}

sys::XmppElement drawMessage(FuzzedDataProvider& input) {
    sys::XmppElement message("message", "jabber:client");
    message.setAttribute("type", input.ConsumeBool() ? "chat" : input.ConsumeRandomLengthString(8));
    message.setAttribute("from", drawAddress(input));
    message.setAttribute("to", drawAddress(input));
    message.setAttribute("id", input.ConsumeRandomLengthString(24));
    message.oversized = input.ConsumeIntegralInRange<int>(0, 31) == 0;
    const int children = input.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < children; ++i) {
        static const char* const kNames[] = {"body", "bodies", "ext", "delay", "x"};
        static const char* const kSpaces[] = {sys::XmppPacketCodec::kNamespace, "urn:xmpp:delay",
                                              ""};
        sys::XmppElement child(kNames[input.ConsumeIntegralInRange<int>(0, 4)],
                               kSpaces[input.ConsumeIntegralInRange<int>(0, 2)]);
        for (const char* attribute : {"chat-type", "encrypted", "stamp", "from"}) {
            if (input.ConsumeBool()) {
                child.setAttribute(attribute, input.ConsumeRandomLengthString(32));
            }
        }
        child.text = input.ConsumeRandomLengthString(1024);
        message.addChild(std::move(child));
    }
    return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    (void)sys::XmppPacketCodec::parseStamp(input.ConsumeRandomLengthString(40));
    const sys::XmppElement message = drawMessage(input);
    const auto decoded = sys::XmppPacketCodec::decode(message, kDomain, 1700000000000);
    if (!decoded.packet) {
        FUZZ_CHECK(!decoded.problem.empty());
        return 0;
    }
    const sys::IMPacket& packet = *decoded.packet;
    std::size_t bytes = 0;
    sys::XmppElement again = sys::XmppPacketCodec::encode(packet, kDomain, &bytes);
    if (bytes > sys::XmppPacketCodec::kMaxMessageBytes) return 0;  // not sent
    again.setAttribute("from", packet.from + "@" + kDomain);
    const auto redecoded = sys::XmppPacketCodec::decode(again, kDomain, 1700000000000);
    FUZZ_CHECK(redecoded.packet);
    FUZZ_CHECK(sys::Json::encode(redecoded.packet->bodies) == sys::Json::encode(packet.bodies));
    FUZZ_CHECK(sys::Json::encode(redecoded.packet->ext) == sys::Json::encode(packet.ext));
    return 0;
}
