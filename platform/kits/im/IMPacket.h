#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMArchivePosition.h"

namespace sys {

// One message as it travels between phones: bodies in their wire form, the extension as the
// app gave it. The service, not the sender, vouches for `from` and stamps `timestamp`.
struct IMPacket {
    std::string id;
    std::string from;
    std::string to;
    std::int64_t conversationType = 0;
    std::int64_t timestamp = 0;  // milliseconds since 1970
    bool encrypted = false;
    Value bodies;  // array of IMMessageBody wire records
    Value ext;     // dictionary, or none
    // The transport's mark of a received packet, handed back to IMTransport::acknowledge once
    // the packet is kept (never part of the packet's text).
    std::uint64_t receipt = 0;
    // Where the service's archive of the account stands once this packet is kept, when the
    // transport says the listener may keep that with it (nothing of the archive before it is
    // still to come); never part of the packet's text.
    std::optional<IMArchivePosition> archiveReached;
    // `timestamp` is the service's stamp of when it took the packet, which says the second
    // only (what it kept while the account was away, and its archive): within that second the
    // packet comes after what arrived before it.
    bool stampedToTheSecond = false;
    // The service's archive id of the packet ("" when it was not archived, or the service keeps
    // no archive): a message that carries one is known by it. Never part of the packet's text.
    std::string archiveId;
    // The service took it before anything the login under way brought (a reading of its
    // archive up to the login's batch, which comes after the batch): it goes before them.
    bool precedesLogin = false;

    // JSON text.
    std::string encode() const;
    // None when the text is not a packet.
    static std::optional<IMPacket> decode(std::string_view text);
};

}  // namespace sys
