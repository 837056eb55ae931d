#pragma once

#include <string>

// The values of "finish" in a message extension (a man's answer to a tool request) and of
// "tool" in the tools notifications. Codes travel as the decimal text ("1" ... "5").
enum class ChatToolCode {
    BodySize = 1,
    WantedClothing = 2,
    Photos = 3,
    LikedGoods = 4,  // only ever an answer; its goods are in "goods"
    Style = 5,
};

inline std::string toString(ChatToolCode code) {
    return std::to_string(static_cast<int>(code));
}
