#include "tools/demoservice/RequestSignature.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/PercentEscape.h"

namespace demoservice {

std::optional<std::string> RequestSignature::digestOf(const Plain& values) const {
    std::string text;
    for (const auto& [key, value] : values) {
        if (!value.empty()) text += sys::percentEscape(value, "-_.!~*'();/?:@&=+$,");
    }
    if (text.empty()) return std::nullopt;
    text += salt_;
    // The client digests its text up to the first zero byte.
    return sys::Digest::md5Hex(text.substr(0, text.find('\0')), /*upperCase=*/true);
}

std::optional<std::string> RequestSignature::sign(const Plain& plain) const {
    Plain values = plain;
    values.erase("s");
    return digestOf(values);
}

std::optional<std::string> RequestSignature::signTwice(
    const Plain& plain, const std::vector<std::string>& firstKeys) const {
    Plain first;
    for (const std::string& key : firstKeys) {
        if (const auto it = plain.find(key); it != plain.end() && key != "s") first.insert(*it);
    }
    Plain values = plain;
    values.erase("s");
    // The first "s" is a value like any other, at its sorted place.
    if (auto firstSignature = digestOf(first)) values.emplace("s", std::move(*firstSignature));
    return digestOf(values);
}

}  // namespace demoservice
