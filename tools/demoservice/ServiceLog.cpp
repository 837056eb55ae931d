#include "tools/demoservice/ServiceLog.h"

#include <string>

#include "platform/foundation/Log.h"

namespace demoservice {

void writeLog(std::string_view line) {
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
