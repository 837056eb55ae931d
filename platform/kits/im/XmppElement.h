#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sys {

// One XMPP element as plain data: what travels between the XMPP connection's thread and the
// main thread, so that no library object crosses threads. Text is the element's own character
// data (the texts of its direct children joined); namespaces are kept apart from attributes.
struct XmppElement {
    std::string name;
    std::string xmlns;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmppElement> children;
    // Set on a received stanza that was larger than the connection accepts: only its name, its
    // namespace and its attributes were kept.
    bool oversized = false;
    // Set on a received message when the stream counts stanzas for the server (stream
    // management): handed back to XmppStream::acknowledge once the message is kept.
    std::uint64_t receipt = 0;

    XmppElement() = default;
    XmppElement(std::string name, std::string xmlns = {})
        : name(std::move(name)), xmlns(std::move(xmlns)) {}

    // The attribute's value, "" when it is missing.
    std::string_view attribute(std::string_view key) const;
    bool hasAttribute(std::string_view key) const;
    XmppElement& setAttribute(std::string key, std::string value);
    // The first child of that name (and namespace, unless empty); null when there is none.
    const XmppElement* child(std::string_view childName, std::string_view childXmlns = {}) const;
    XmppElement& addChild(XmppElement element);

    // The text with only characters XML allows: every other character, and every byte that
    // is not part of UTF-8, becomes U+FFFD. A control character in a stanza would make the
    // server end the stream.
    static std::string xmlCharacters(std::string_view text);
};

}  // namespace sys
