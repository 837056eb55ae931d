/*
 * Checks and builds UTF-8 one sequence at a time. isValid steps through a text by the lengths
 * sequenceLength returns and stops at the first 0; append goes the other way, from a code point to
 * bytes. None of them keeps state.
 */
#include "platform/foundation/Utf8.h"

namespace sys {

// `i` must be less than the size of the text, as the lead byte is read unchecked.
std::size_t Utf8::sequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    // A sequence cut off by the end is not well formed, and the reads below rely on this bound.
    if (i + length > text.size()) return 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned min = 0x80;
    unsigned max = 0xBF;
    if (lead == 0xE0) min = 0xA0;
    if (lead == 0xED) max = 0x9F;
    if (lead == 0xF0) min = 0x90;
    if (lead == 0xF4) max = 0x8F;
    if (byte(i + 1) < min || byte(i + 1) > max) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool Utf8::isValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool Utf8::append(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

}  // namespace sys
