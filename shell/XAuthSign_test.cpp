/*
 * Checks the salted digest, the OAuth signer and the small encoders. The digest tests state the
 * text the values should contribute and hash it with the salt set by the fixture, so a failure
 * points at ordering or escaping. The OAuth test rebuilds the signed text with its own escaping
 * function instead of the signer's, and the encoder tests compare with fixed strings.
 */
#include "shell/XAuthSign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "testing/SandboxTest.h"

namespace {

constexpr const char* kSigningSalt = "Ts4lt0F12chr";

class XAuthSignTest : public testing::SandboxTest {
protected:
    // Each test begins with a known salt in the settings, the same one signatureOf appends.
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("signing_salt", kSigningSalt);
    }

    // The signature of a text that the values contribute.
    static std::string signatureOf(const std::string& contributed) {
        return sys::Digest::md5Hex(contributed + kSigningSalt, /*upperCase=*/true);
    }
};

// The table covers plain text, blanks, multi-byte characters, kept marks and reserved characters,
// escaped punctuation, control bytes and numbers. Booleans count as numbers and contribute "1" or
// "0".
TEST_F(XAuthSignTest, EachValueContributesItsEscapedText) {
    struct Case {
        sys::Value value;
        std::string contributed;
    };
    const Case cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"中", "%E4%B8%AD"},
        {"-_.!~*'()", "-_.!~*'()"},
        {";/?:@&=+$,", ";/?:@&=+$,"},
        {"#\"<>{}[]\\^`|", "%23%22%3C%3E%7B%7D%5B%5D%5C%5E%60%7C"},
        {"a\tb\x7f", "a%09b%7F"},
        {0, "0"},
        {-42, "-42"},
        {true, "1"},
        {false, "0"},
        {1.5, "1.5"},
    };
    for (const Case& c : cases) {
        // A single key leaves ordering out of the matter, so only the escaping decides the digest.
        sys::Dictionary params{{"k", c.value}};
        XAuthSign::encryptionWithValueParams(params);
        EXPECT_EQ(params.get("s").asString(), signatureOf(c.contributed)) << c.contributed;
    }
}

// Each entry is of a kind that adds no text: an empty string, null, an array, a dictionary or raw
// bytes. Even the existing empty "s" must not be replaced by a digest of the salt alone.
TEST_F(XAuthSignTest, NothingToSignLeavesTheDictionaryAsItWas) {
    sys::Dictionary params{{"a", ""},
                           {"b", sys::Value::null()},
                           {"c", sys::Value::array({"x"})},
                           {"d", sys::Value::dictionary({{"k", "v"}})},
                           {"e", sys::Data{1, 2}},
                           {"s", ""}};
    // The deep copy is taken before the call, so a change inside a nested value would show in the
    // comparison too.
    const sys::Value before = sys::Value(params).deepCopy();
    sys::Dictionary& result = XAuthSign::encryptionWithValueParams(params);
    EXPECT_EQ(&result, &params);
    EXPECT_EQ(sys::Value(params), before);
    EXPECT_EQ(params.get("s").asString(), "");
}

TEST_F(XAuthSignTest, ValuesAreTakenInTheOrderOfTheirSortedKeys) {
    // The values spell out the expected order: "B", "b" and "ba" give "acd", and the six
    // longer-sorted keys from "device_os" to "version" give "123456".
    sys::Dictionary params{{"version", "6"},   {"token", "5"}, {"sys_ver", "4"},
                           {"device_os", "1"}, {"s", "3"},     {"nextpage", "2"},
                           {"b", "c"},         {"B", "a"},     {"ba", "d"}};
    XAuthSign::encryptionWithValueParams(params);
    // "B" < "b" < "ba" < "device_os" < "nextpage" < "s" < "sys_ver" < "token" < "version".
    EXPECT_EQ(params.get("s").asString(), signatureOf("acd123456"));
}

TEST_F(XAuthSignTest, SigningAgainIncludesTheEarlierSignature) {
    sys::Dictionary params{{"token", "t"}, {"nextpage", "0"}};
    XAuthSign::encryptionWithValueParams(params);
    const std::string first = params.get("s").asString();
    EXPECT_EQ(first, signatureOf("0t"));
    XAuthSign::encryptionWithValueParams(params);
    // On the second pass "s" sorts between "nextpage" and "token", so the first digest stands
    // between "0" and "t". Its hex digits pass through the escaping unchanged.
    EXPECT_EQ(params.get("s").asString(), signatureOf("0" + first + "t"));
    EXPECT_NE(params.get("s").asString(), first);
}

TEST_F(XAuthSignTest, TheSaltComesFromSettings) {
    // Overrides the fixture's salt, which shows that the salt is read when signing: the hashed
    // text is "1" followed by the new salt.
    sys::Config::shared().setForTesting("signing_salt", "Other5alt123");
    sys::Dictionary params{{"a", "1"}};
    XAuthSign::encryptionWithValueParams(params);
    EXPECT_EQ(params.get("s").asString(), sys::Digest::md5Hex("1Other5alt123", true));
}

// The encoding tests use no fixture, since these functions read no settings.
TEST(XAuthSignEncodingTest, HmacSha1InBase64) {
    // RFC 2104 style example: HMAC-SHA1("key", "The quick brown fox jumps over the lazy dog").
    EXPECT_EQ(
        XAuthSign::signatureBase64Encode("The quick brown fox jumps over the lazy dog", "key"),
        "3nybhbi3iqa8ino29wqQcBydtNk=");
}

TEST(XAuthSignEncodingTest, Base64OfAByteBuffer) {
    const std::uint8_t bytes[] = {'M', 'a', 'n'};
    EXPECT_EQ(XAuthSign::base64Encode(bytes, 3), "TWFu");
    // Three bytes fill four characters exactly; two bytes leave one place to pad, hence the single
    // "=".
    EXPECT_EQ(XAuthSign::base64Encode(bytes, 2), "TWE=");
    EXPECT_EQ(XAuthSign::base64Encode(bytes, 0), "");
}

TEST(XAuthSignEncodingTest, FormEscaping) {
    EXPECT_EQ(XAuthSign::urlencode("a b.-_~"), "a+b.-_~");
    // "*" and the reserved characters are escaped here, while the salted digest keeps them as they
    // are.
    EXPECT_EQ(XAuthSign::urlencode("*&=/%"), "%2A%26%3D%2F%25");
    EXPECT_EQ(XAuthSign::urlencode("中"), "%E4%B8%AD");
}

// Unreserved characters of RFC 3986 stay, everything else is "%XX".
std::string oauthEscape(std::string_view text) {
    std::string out;
    // The unsigned type matters: a byte above 127 could be negative as a plain char, which
    // std::isalnum does not accept, and "%02X" would print too many digits.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the terminating zero.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

TEST_F(XAuthSignTest, OAuthSignerAddsTheFieldsAndASignatureOverThem) {
    // The two stale fields must not reach the new signature, and the number checks that values
    // other than text are signed as well.
    auto params = std::make_shared<sys::Dictionary>(sys::Dictionary{
        {"q", "a b"}, {"oauth_signature", "stale"}, {"oauth_token", "stale"}, {"n", 3}});
    const auto result =
        XAuthSign::generateURLParams("GET", "http://127.0.0.1/api/x?y=1", params, "ck", "c secret",
                                     std::string(""), std::nullopt);
    ASSERT_EQ(result, params);
    // The access token passed in is empty, so the stale one is removed and nothing takes its
    // place.
    EXPECT_FALSE(params->contains("oauth_token"));
    EXPECT_EQ(params->get("api").asString(), "1");
    EXPECT_EQ(params->get("client").asString(), "iOS");
    EXPECT_EQ(params->get("oauth_consumer_key").asString(), "ck");
    EXPECT_EQ(params->get("oauth_signature_method").asString(), "HMAC-SHA1");
    EXPECT_EQ(params->get("oauth_version").asString(), "1.0");
    EXPECT_EQ(params->get("oauth_timestamp").asString(),
              std::to_string(static_cast<std::int64_t>(clock().date().secondsSince1970)));
    const std::string nonce = params->get("oauth_nonce").asString();
    // The nonce is random, so only its shape can be checked: 32 lower-case hex digits, as an MD5
    // text has.
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_TRUE(std::all_of(nonce.begin(), nonce.end(),
                            [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }));

    std::vector<std::string> keys = params->keys();
    // The signature is added after the text was signed, so it has to be left out when that text is
    // rebuilt.
    std::erase(keys, "oauth_signature");
    std::sort(keys.begin(), keys.end());
    std::string parameterText;
    for (const auto& key : keys) {
        const sys::Value& value = params->get(key);
        if (!parameterText.empty()) parameterText += '&';
        parameterText += oauthEscape(key);
        parameterText += '=';
        parameterText += oauthEscape(value.isString() ? value.asString() : value.numberText());
    }
    // Joining the pairs first and escaping the result again turns the pair "q=a%20b" into
    // "q%3Da%2520b".
    const std::string base =
        "GET&" + oauthEscape("http://127.0.0.1/api/x?y=1") + "&" + oauthEscape(parameterText);
    // The key is the escaped consumer secret, then "&", then nothing, as no token secret was
    // passed.
    const std::string expected =
        sys::Digest::base64Encode(sys::Digest::hmacSha1("c%20secret&", base));
    EXPECT_EQ(params->get("oauth_signature").asString(), expected);
}

// With a null dictionary the signer must create one and return it, and a non-empty access token
// must appear in it.
TEST_F(XAuthSignTest, OAuthSignerMakesADictionaryWhenNoneIsGiven) {
    const auto result =
        XAuthSign::generateURLParams("POST", "http://127.0.0.1/", nullptr, "ck", "cs", "tok", "ts");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->get("oauth_token").asString(), "tok");
    EXPECT_TRUE(result->contains("oauth_signature"));
}

}  // namespace
