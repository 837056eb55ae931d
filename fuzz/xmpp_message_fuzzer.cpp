// IM messages as XMPP stanzas from the server, from their bytes on: the XML goes through the
// parser and the limits of the connection (XmppStream::parse), then the codec. A stanza gives a
// packet or a stated problem, and a packet sent again arrives with the same bodies and
// extension.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/kits/im/XmppStream.h"

namespace {

constexpr const char* kDomain = "localhost";
constexpr std::int64_t kNow = 1700000000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const auto message = sys::XmppStream::parse(xml);
    if (!message) return 0;
    const auto decoded = sys::XmppPacketCodec::decode(*message, kDomain, kNow);
    if (!decoded.packet) {
        FUZZ_CHECK(!decoded.problem.empty());
        return 0;
    }
    const sys::IMPacket& packet = *decoded.packet;
    std::size_t bytes = 0;
    sys::XmppElement again = sys::XmppPacketCodec::encode(packet, kDomain, &bytes);
    if (bytes > sys::XmppPacketCodec::kMaxMessageBytes) return 0;  // not sent
    again.setAttribute("from", packet.from + "@" + kDomain);
    const auto redecoded = sys::XmppPacketCodec::decode(again, kDomain, kNow);
    FUZZ_CHECK(redecoded.packet);
    FUZZ_CHECK(sys::Json::encode(redecoded.packet->bodies) == sys::Json::encode(packet.bodies));
    FUZZ_CHECK(sys::Json::encode(redecoded.packet->ext) == sys::Json::encode(packet.ext));
    return 0;
}
