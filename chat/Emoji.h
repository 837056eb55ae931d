#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The emoji strings of the chat's emoji panel.
class Emoji {
public:
    Emoji() = delete;

    // The emoji of a code point. Built the way the panel always built them: four UTF-8 bytes
    // whose first byte carries none of the code point's bits, so only U+10000 to U+3FFFF come
    // out right (every emoticon of the panel lies there).
    static std::string emojiWithCode(std::uint32_t code);
    // The emoticons of the panel, in their order (35 strings).
    static std::vector<std::string> allEmoji();
    // How many bytes at the end of `text` make its last user-perceived character: the last code
    // point together with the variation selectors, skin-tone modifiers and combining marks
    // after it, and whatever a zero-width joiner ties to it. 0 for an empty text.
    static std::size_t lastCharacterLength(std::string_view text);
};
