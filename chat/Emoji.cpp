#include "chat/Emoji.h"

#include "chat/EmojiEmoticons.h"
#include "platform/foundation/Utf8.h"

std::string Emoji::emojiWithCode(std::uint32_t code) {
    return std::string{static_cast<char>(0xF0), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (code & 0x3F))};
}

std::vector<std::string> Emoji::allEmoji() {
    return EmojiEmoticons::allEmoticons();
}

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

// The start of the code point that ends at `end` (a byte offset), never before 0.
std::size_t previousCodePointStart(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4) {
        --start;
    }
    if (sys::Utf8::sequenceLength(text, start) != end - start) return end - 1;
    return start;
}

char32_t decode(std::string_view text, std::size_t start, std::size_t end) {
    const auto lead = static_cast<unsigned char>(text[start]);
    if (end - start == 1) return lead;
    char32_t value = lead & (0xFF >> (end - start + 1));
    for (std::size_t i = start + 1; i < end; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return value;
}

// Code points that never stand alone: they belong to the character before them.
bool extendsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x20E3 || c == kZeroWidthJoiner ||
           (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

std::size_t Emoji::lastCharacterLength(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        const std::size_t previous = previousCodePointStart(text, start);
        const char32_t c = decode(text, previous, start);
        start = previous;
        if (extendsPrevious(c)) continue;
        // A joiner before this code point ties it to the character before the joiner.
        if (start >= 3 &&
            decode(text, previousCodePointStart(text, start), start) == kZeroWidthJoiner) {
            start = previousCodePointStart(text, start);
            continue;
        }
        break;
    }
    return text.size() - start;
}
