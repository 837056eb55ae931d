#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// Signatures of request parameters: the service's "s" digest and an OAuth 1.0 signer.
class XAuthSign {
public:
    // Sets "s" to the upper-case MD5 over the parameter values (in the order of their sorted
    // keys, escaped) followed by the signing salt. Leaves the dictionary unchanged when no value
    // contributes. An "s" already present is signed along with the rest, then replaced.
    static sys::Dictionary& encryptionWithValueParams(sys::Dictionary& params);

    // The OAuth 1.0 fields and "oauth_signature" (HMAC-SHA1) added to `params` (a new
    // dictionary when none is given); returns the dictionary.
    static sys::DictionaryPtr generateURLParams(std::string_view method,
                                                std::string_view requestURL,
                                                sys::DictionaryPtr params,
                                                std::string_view consumerKey,
                                                std::string_view consumerKeySecret,
                                                const std::optional<std::string>& accessToken,
                                                const std::optional<std::string>& tokenSecret);

    // Base64 of HMAC-SHA1(key = secret, message = text).
    static std::string signatureBase64Encode(std::string_view text, std::string_view secret);
    // Standard Base64 of `length` bytes.
    static std::string base64Encode(const std::uint8_t* bytes, std::size_t length);
    // Form escaping: letters, digits and ".-_~" kept, a blank as "+", other bytes as "%XX".
    static std::string urlencode(std::string_view text);
};
