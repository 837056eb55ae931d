#include "chat/EmojiEmoticons.h"

#include <utility>

#include "chat/ConvertToCommonEmoticonsHelper.h"

std::vector<std::string> EmojiEmoticons::allEmoticons() {
    std::vector<std::string> emoji;
    for (const auto& row : ConvertToCommonEmoticonsHelper::table()) emoji.emplace_back(row.emoji);
    // The panel shows the 31st emoticon of the table before the 30th.
    std::swap(emoji[29], emoji[30]);
    return emoji;
}

std::string EmojiEmoticons::character(char32_t c) {
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}
