/*
 * Builds two independent kinds of request signature, both over parameters taken in sorted key
 * order so that the dictionary's own order has no effect. The salted digest joins bare values
 * without keys or separators. The OAuth signer first writes its protocol fields into the
 * dictionary, then signs every entry as escaped key=value pairs and adds the signature last. Both
 * change the dictionary they are given.
 */
#include "shell/XAuthSign.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/KeyValueCoding.h"
#include "shell/NSString_Hashing.h"
#include "ui/GlobalConfig.h"
#include "ui/LibUtil.h"

namespace {

// Whole-URL escaping: letters, digits, the marks and the reserved characters stay.
std::string escapeForSignature(std::string_view text) {
    return sys::percentEscape(text, "-_.!~*'();/?:@&=+$,");
}

std::vector<std::string> sortedKeys(const sys::Dictionary& params) {
    std::vector<std::string> keys = params.keys();
    // Strings compare byte by byte, so upper case sorts before lower case: "B", "b", "ba".
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

sys::Dictionary& XAuthSign::encryptionWithValueParams(sys::Dictionary& params) {
    std::string text;
    for (const std::string& key : sortedKeys(params)) {
        const sys::Value& value = params.get(key);
        // Empty strings and values that are neither text nor number add nothing. With token "t"
        // and nextpage "0" the text becomes "0t".
        if (GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(value)) {
            text += escapeForSignature(value.asString());
        } else if (value.isNumber()) {
            text += value.numberText();
        }
    }
    // This test must come before the salt is appended; afterwards the text could no longer show
    // that no value contributed.
    if (text.empty()) return params;
    text += sys::Config::shared().signingSalt();
    params.set("s", MD5Hash(text));
    return params;
}

sys::DictionaryPtr XAuthSign::generateURLParams(
    std::string_view method, std::string_view requestURL, sys::DictionaryPtr params,
    std::string_view consumerKey, std::string_view consumerKeySecret,
    const std::optional<std::string>& accessToken, const std::optional<std::string>& tokenSecret) {
    if (!params) params = std::make_shared<sys::Dictionary>();
    // Leftovers of an earlier signing go first: an old signature would otherwise be signed as a
    // parameter, and an old token would survive a call that has no access token.
    for (const char* key : {"oauth_token", "oauth_consumer_key", "oauth_signature_method",
                            "oauth_timestamp", "oauth_nonce", "oauth_version", "oauth_signature"}) {
        params->remove(key);
    }
    params->set("api", "1");
    params->set("client", "iOS");

    const auto timestamp =
        static_cast<std::int64_t>(std::floor(sys::RunLoop::main().date().secondsSince1970));
    // The random number lets requests made within the same second carry different nonces.
    const std::string nonce =
        LibUtil::md5(std::to_string(timestamp) + std::to_string(std::random_device{}()));

    if (accessToken && !accessToken->empty()) params->set("oauth_token", *accessToken);
    params->set("oauth_consumer_key", std::string(consumerKey));
    params->set("oauth_signature_method", "HMAC-SHA1");
    params->set("oauth_timestamp", std::to_string(timestamp));
    params->set("oauth_nonce", nonce);
    params->set("oauth_version", "1.0");

    std::string parameterText;
    for (const std::string& key : sortedKeys(*params)) {
        if (!parameterText.empty()) parameterText += '&';
        parameterText += LibUtil::urlEncode(key) + "=" +
                         LibUtil::urlEncode(sys::KeyValueCoding::stringValue(params->get(key)));
    }
    // The pairs were escaped once already and are escaped again here as a whole: a value "a b"
    // becomes "a%20b", then "a%2520b".
    const std::string baseText = std::string(method) + "&" + LibUtil::urlEncode(requestURL) + "&" +
                                 LibUtil::urlEncode(parameterText);
    // The "&" stays even without a token secret, so the secret "c secret" alone gives the key
    // "c%20secret&".
    const std::string signingKey =
        LibUtil::urlEncode(consumerKeySecret) + "&" + LibUtil::urlEncode(tokenSecret.value_or(""));
    params->set("oauth_signature", signatureBase64Encode(baseText, signingKey));
    return params;
}

std::string XAuthSign::signatureBase64Encode(std::string_view text, std::string_view secret) {
    return sys::Digest::base64Encode(sys::Digest::hmacSha1(secret, text));
}

std::string XAuthSign::base64Encode(const std::uint8_t* bytes, std::size_t length) {
    // Returning here means the pointer is not read for a zero length, so it may then be null.
    if (length == 0) return {};
    return sys::Digest::base64Encode(sys::Data(bytes, bytes + length));
}

std::string XAuthSign::urlencode(std::string_view text) {
    return sys::percentEscape(text, ".-_~", '+');
}
