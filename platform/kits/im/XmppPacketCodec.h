#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kits/im/IMPacket.h"
#include "platform/kits/im/XmppElement.h"

namespace sys {

// An IM packet as an XMPP message stanza, and back:
//
//   <message type="chat" to="bob@domain" id="...">
//     <body>what a plain XMPP client shows: the texts, or the attachments' addresses</body>
//     <bodies xmlns="urn:drapolix:im:1" chat-type="0" encrypted="0">[wire records]</bodies>
//     <ext xmlns="urn:drapolix:im:1">{"the":"extension"}</ext>
//   </message>
//
// Bodies and extension travel as compact JSON, so they arrive exactly as they were sent. A
// message from a plain XMPP client (a <body> only) reads as one text body, so a message of one
// text that XML carries as it is (a one-to-one chat, not encrypted) travels as its <body> alone:
// the text is in the stanza once.
class XmppPacketCodec {
public:
    static constexpr const char* kNamespace = "urn:drapolix:im:1";
    // Messages larger than this (as JSON and text) are not sent. Receivers take up to 64 KB.
    static constexpr std::size_t kMaxMessageBytes = 48 * 1024;
    // The most a message's text may take of kMaxMessageBytes: the rest is the extension's.
    static constexpr std::size_t kMaxTextBytes = 40 * 1024;

    // What a received message stanza gave: the packet when there is one, and what was wrong
    // with the stanza (empty when nothing was).
    struct Decoded {
        std::optional<IMPacket> packet;
        std::string problem;
        // It carries a delay stamp in the server's name (the last delay element), and its time
        // is that stamp. Whether the server wrote it, only the moment it arrived tells (a
        // sender can write one too): XmppTransport believes it only in the offline batch.
        bool delayed = false;
    };

    // Account names (the part of an address before "@") the service and this client agree on:
    // 1 to 64 of a-z, 0-9, ".", "_" and "-". Anything else could address another server or
    // come back spelled differently.
    static bool isValidAccount(std::string_view account);
    // "bob" of "bob@domain/resource" when the domain is `domain` and the name is valid.
    static std::optional<std::string> accountOf(std::string_view jid, std::string_view domain);

    // What a text takes of a message: its bytes; when XML cannot carry it as it is (control
    // characters, carriage returns), what the plain <body> carries (U+FFFD for a character XML
    // leaves out) plus the text as JSON, escapes and all, for it travels in the bodies too.
    static std::size_t textBytes(std::string_view text);

    // The message stanza of a packet to `packet.to`@`domain`; its size in bytes in `size`.
    static XmppElement encode(const IMPacket& packet, std::string_view domain,
                              std::size_t* size = nullptr);
    // A received message stanza. The packet's sender is the account the server says sent it;
    // its time is the server's delay stamp (the last delay element, from the service's domain),
    // or `now` (milliseconds since 1970). Its id is the sender's; one the sender left out (XMPP
    // makes it optional) or made longer than a stored id is derived from what the server's
    // archive calls the message (`archiveId` for a message read from the archive, else its
    // <stanza-id> in the receiver's name) or from the sender's id, so that it is the same
    // whether it came live, kept or from the archive.
    static Decoded decode(const XmppElement& message, std::string_view domain, std::int64_t now,
                          std::string_view archiveId = {});

    // Milliseconds since 1970 of an XMPP date-time ("2024-05-01T10:20:30.250Z", offsets too).
    static std::optional<std::int64_t> parseStamp(std::string_view stamp);
};

}  // namespace sys
