#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// Message digests, HMAC and Base64.
class Digest {
public:
    static std::string md5Hex(std::string_view bytes, bool upperCase = false);
    static std::string md5Hex(const Data& bytes, bool upperCase = false);
    static std::string sha1Hex(std::string_view bytes);
    static Data md5(std::string_view bytes);
    static Data sha1(std::string_view bytes);
    static Data hmacSha1(std::string_view key, std::string_view message);
    static std::string base64Encode(const Data& bytes);
    static std::string base64Encode(std::string_view bytes);
    // None when the text is not valid Base64.
    static std::optional<Data> base64Decode(std::string_view text);
};

}  // namespace sys
