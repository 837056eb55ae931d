/*
 * Compares the digests, HMAC and Base64 with published test vectors, then feeds the Base64 decoder
 * malformed text. Functions that return raw bytes are compared through the local hex(), so their
 * expected values can be written as text.
 */
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

namespace {

using sys::Digest;

std::string hex(const sys::Data& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        // The high half comes first: 0xa9 gives "a", then "9".
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

TEST(DigestTest, KnownDigests) {
    EXPECT_EQ(Digest::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Digest::md5Hex(sys::Data{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(Digest::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(Digest::sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Bytes, not C strings: an embedded NUL counts.
    EXPECT_NE(Digest::md5Hex(std::string_view("a\0b", 3)), Digest::md5Hex("a"));
}

TEST(DigestTest, HmacSha1Rfc2202) {
    EXPECT_EQ(hex(Digest::hmacSha1("Jefe", "what do ya want for nothing?")),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // Passing a length builds a key of 20 equal bytes; SHA-1's block is 64 bytes, so this key is
    // padded, whereas the 80-byte one below exceeds it.
    EXPECT_EQ(hex(Digest::hmacSha1(std::string(20, '\x0b'), "Hi There")),
              "b617318655057264e28bc0b6fb378c8ef146be00");
    // A key longer than the block is hashed first.
    EXPECT_EQ(hex(Digest::hmacSha1(std::string(80, '\xaa'),
                                   "Test Using Larger Than Block-Size Key - Hash Key First")),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

TEST(DigestTest, Base64Rfc4648) {
    // The inputs leave every possible remainder modulo 3, hence two, one or no padding signs. The
    // last one reaches both symbols of the alphabet: fb ff 00 splits into the 6-bit values 62, 63,
    // 60 and 0, which are "+/8A". Its explicit length keeps the trailing NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\x00", 3), "+/8A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Digest::base64Encode(plain), encoded);
        const auto decoded = Digest::base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // Long enough to show that the 1336 letters of output are not wrapped into lines.
    const std::string big(1000, 'x');
    EXPECT_EQ(Digest::base64Encode(big).find('\n'), std::string::npos);
}

TEST(DigestTest, Base64DecodeRefusesInvalidText) {
    // "Zg=" fails since 2 letters and 1 sign do not complete a group of 4, and "Z" since 6 bits
    // cannot fill a byte. In "Z===" only two signs are stripped, and the third is then refused as
    // a letter.
    for (const char* text : {"Zg=", "Z", "Zm9v!", "Zm 9v", "=Zg=", "Zg===", "Z===", "Zm9v\n"}) {
        EXPECT_FALSE(Digest::base64Decode(text)) << text;
    }
    // Three letters carry 18 bits: two whole bytes, with the last 2 bits dropped.
    const auto unpadded = Digest::base64Decode("Zm8");
    ASSERT_TRUE(unpadded);
    EXPECT_EQ(std::string(unpadded->begin(), unpadded->end()), "fo");
}

}  // namespace
