/*
 * Finds and edits an element's attributes and children, and makes text fit for XML. Both lists are
 * searched front to back, so the first match wins; setAttribute replaces a value in place, while
 * addChild appends even if a child of that name exists. The views and pointers handed out refer
 * into the element and are good only while that data stays put. xmlCharacters is static and works
 * on nothing but the bytes it is given.
 */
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
    // The reference points into the vector: another addChild on the same parent may reallocate it,
    // so finish with one child before adding its sibling.
    return children.back();
}

std::string XmppElement::xmlCharacters(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? (lead & 0x1F)
                        : length == 3 ? (lead & 0x0F)
                                      : (lead & 0x07);
        // Checked before the loop, which would otherwise read past the end of a sequence cut
        // short.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are no UTF-8 either.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && !(code >= 0xD800 && code <= 0xDFFF);
        const bool allowed =
            valid &&
            (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
             (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF));
        if (allowed) {
            out.append(text.substr(i, length));
        } else {
            out.append(kReplacement);
        }
        // A well-formed but forbidden character (07, or EF BF BE) is skipped whole for one U+FFFD;
        // after malformed input only one byte is skipped, so ED A0 80 gives three.
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace sys
