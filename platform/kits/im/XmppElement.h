#pragma once

#include <cstddef>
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
};

}  // namespace sys
