#include "platform/kits/im/XmppElement.h"

#include <algorithm>

namespace sys {

std::string_view XmppElement::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes) {
        if (k == key) return v;
    }
    return {};
}

bool XmppElement::hasAttribute(std::string_view key) const {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const auto& a) { return a.first == key; });
}

XmppElement& XmppElement::setAttribute(std::string key, std::string value) {
    for (auto& [k, v] : attributes) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    attributes.emplace_back(std::move(key), std::move(value));
    return *this;
}

const XmppElement* XmppElement::child(std::string_view childName,
                                      std::string_view childXmlns) const {
    for (const XmppElement& c : children) {
        if (c.name == childName && (childXmlns.empty() || c.xmlns == childXmlns)) return &c;
    }
    return nullptr;
}

XmppElement& XmppElement::addChild(XmppElement element) {
    children.push_back(std::move(element));
    return children.back();
}

}  // namespace sys
