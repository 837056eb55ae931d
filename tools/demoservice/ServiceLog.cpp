#include "tools/demoservice/ServiceLog.h"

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

void writeLog(std::string_view whole) {
    const std::string line = loggedValue(whole, kMaxLogLineBytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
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
