#pragma once

#include <span>
#include <string>
#include <string_view>

// The 35 emoticons of the chat: on screen each is an emoji, in the text of an IM message it
// travels as a bracketed ASCII code ("[):]"). No code holds another code or an emoji, so one
// pass over the table gives the final text whatever the order.
class ConvertToCommonEmoticonsHelper {
public:
    struct Emoticon {
        std::string_view emoji;  // one code point, UTF-8
        std::string_view code;
    };

    ConvertToCommonEmoticonsHelper() = delete;

    // The table, in its own order (the emoji panel swaps rows 30 and 31).
    static std::span<const Emoticon> table();

    // Every emoji of the table replaced by its code; anything else as it was.
    static std::string convertToCommonEmoticons(std::string_view text);
    // Every code of the table (exact, case-sensitive) replaced by its emoji.
    static std::string convertToSystemEmoticons(std::string_view text);
};
