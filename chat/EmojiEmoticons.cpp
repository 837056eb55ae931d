#include "chat/EmojiEmoticons.h"

#include <utility>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "platform/foundation/Utf8.h"

std::vector<std::string> EmojiEmoticons::allEmoticons() {
    std::vector<std::string> emoji;
    for (const auto& row : ConvertToCommonEmoticonsHelper::table()) emoji.emplace_back(row.emoji);
    // The panel shows the 31st emoticon of the table before the 30th.
    std::swap(emoji[29], emoji[30]);
    return emoji;
}

std::string EmojiEmoticons::character(char32_t c) {
    std::string text;
    sys::Utf8::append(text, c);
    return text;
}
