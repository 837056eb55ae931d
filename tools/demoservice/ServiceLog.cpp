#include "tools/demoservice/ServiceLog.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Log.h"

namespace demoservice {

std::string loggedValue(std::string_view value, std::size_t maxBytes) {
    if (value.size() <= maxBytes) return std::string(value);
    std::size_t cut = maxBytes;
    // Back to the start of a character, so the line stays readable UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return std::string(value.substr(0, cut)) + "…(" + std::to_string(value.size()) + " bytes)";
}

namespace {

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

}  // namespace

void writeLog(std::string_view whole) {
    // Nearly every line is short plain text: it goes out as it is, copied once.
    if (whole.size() <= kMaxLogLineBytes && std::ranges::none_of(whole, isControl)) {
        sys::Log::write(whole);
        return;
    }
    const std::string line = loggedValue(whole, kMaxLogLineBytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (isControl(c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    sys::Log::write(out);
}

}  // namespace demoservice
