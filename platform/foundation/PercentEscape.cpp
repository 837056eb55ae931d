/*
 * Escapes text byte by byte into "%XX" form and turns it back. Multi-byte UTF-8 characters become
 * one escape per byte, and decoding does not check that the resulting bytes form valid text.
 */
#include "platform/foundation/PercentEscape.h"

namespace sys {
namespace {

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEscape(std::string_view text, std::string_view kept, char blank) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that for bytes from 0x80 up the shift below still gives an index from 0 to 15.
    for (const unsigned char c : text) {
        if (isAsciiAlphanumeric(c) || kept.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else if (c == ' ' && blank != '\0') {
            out += blank;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, char blank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: in "%4", 0 + 2 is not below 2, so the sign is
        // copied as it stands.
        const int high = c == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (blank != '\0' && c == blank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace sys
