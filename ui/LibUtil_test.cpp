/*
 * Pins down the exact outputs of the text helpers, mostly at their edges: NUL bytes, malformed
 * escapes, repeated keys, patterns that do not compile and numbers that overflow. The cases call
 * the static functions directly and need no fixture. Where many inputs share one check they sit in
 * a table, and the input is printed on failure.
 */
#include "ui/LibUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibUtilTest, DigestsDifferInCaseAndMd5StopsAtNul) {
    EXPECT_EQ(LibUtil::sha1(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(LibUtil::sha1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(LibUtil::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(LibUtil::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length 7 is passed explicitly; built from the pointer alone, the string would already
    // end at the NUL.
    EXPECT_EQ(LibUtil::md5(std::string("abc\0def", 7)), LibUtil::md5("abc"));
    // sha1 hashes every byte, the NUL too.
    EXPECT_NE(LibUtil::sha1(std::string("abc\0def", 7)), LibUtil::sha1("abc"));
}

TEST(LibUtilTest, UrlEncodeEscapesAllButUnreserved) {
    EXPECT_EQ(LibUtil::urlEncode("a b&c=d/e"), "a%20b%26c%3Dd%2Fe");
    // The percent sign is escaped too, so text that looks like an escape survives a round trip.
    EXPECT_EQ(LibUtil::urlEncode("%41"), "%2541");
    EXPECT_EQ(LibUtil::urlEncode("中"), "%E4%B8%AD");
    EXPECT_EQ(LibUtil::urlEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(LibUtil::urlEncode("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
}

TEST(LibUtilTest, UrlDecodeRejectsMalformedEscapesAndBytes) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // "%E4%B8" has sound escapes but only two bytes of a three-byte character, and "%FF" is a byte
    // UTF-8 does not use: both fail the final byte check. "%zz", "abc%" and "abc%4" fail earlier,
    // at the digits.
    for (const Case& c :
         {Case{"a%20b+c", "a b+c"}, Case{"%E4%B8%AD%2f", "中/"}, Case{"", ""},
          Case{"%zz", std::nullopt}, Case{"%E4%B8", std::nullopt}, Case{"abc%", std::nullopt},
          Case{"abc%4", std::nullopt}, Case{"%FF", std::nullopt}}) {
        EXPECT_EQ(LibUtil::urlDecode(c.text), c.decoded) << c.text;
    }
    EXPECT_EQ(LibUtil::urlDecode(LibUtil::urlEncode("a b&中=%")), "a b&中=%");
}

TEST(LibUtilTest, DecomposeUrlKeepsOnlyKeyValuePieces) {
    // "c" has no "=" and "d=1=2" has two, so only a and b remain.
    const auto params = LibUtil::decomposeUrl("a=1&b=%E4%B8%AD&c&d=1=2");
    ASSERT_TRUE(params);
    EXPECT_EQ(params->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(params->get("a"), sys::Value("1"));
    EXPECT_EQ(params->get("b"), sys::Value("中"));

    // An empty value or an empty key still counts as a pair.
    EXPECT_EQ(LibUtil::decomposeUrl("a=")->get("a"), sys::Value(""));
    EXPECT_EQ(LibUtil::decomposeUrl("=b")->get(""), sys::Value("b"));
    EXPECT_EQ(LibUtil::decomposeUrl("a=1&a=2")->get("a"), sys::Value("2"));
    // Keys are taken as they are.
    EXPECT_TRUE(LibUtil::decomposeUrl("a%20b=1")->contains("a%20b"));
    // A whole URL is not stripped: everything before the first "=" is the key.
    EXPECT_TRUE(LibUtil::decomposeUrl("http://h/p?x=1")->contains("http://h/p?x"));

    EXPECT_FALSE(LibUtil::decomposeUrl(""));
    EXPECT_FALSE(LibUtil::decomposeUrl("c&d=1=2"));
    // The undecodable second value removes the key set by the first.
    EXPECT_FALSE(LibUtil::decomposeUrl("a=1&a=%zz"));
}

TEST(LibUtilTest, ComposeUrlWritesTextAndNumberPairs) {
    EXPECT_EQ(LibUtil::composeUrl({{"k", "v w"}}), "k=v%20w&");
    EXPECT_EQ(LibUtil::composeUrl({{"n", 5}}), "n=5&");
    // A whole double loses its fraction and true is written as 1; the pairs keep the order they
    // were given in.
    EXPECT_EQ(LibUtil::composeUrl({{"d", 1.5}, {"t", 3.0}, {"b", true}}), "d=1.5&t=3&b=1&");
    EXPECT_EQ(LibUtil::composeUrl({{"a b", "&"},
                                   {"skip", sys::Value::array({1})},
                                   {"null", sys::Value::null()},
                                   {"x", "1"}}),
              "a%20b=%26&x=1&");
    EXPECT_FALSE(LibUtil::composeUrl({{"only", sys::Value::array({"v"})}}));
    EXPECT_FALSE(LibUtil::composeUrl({}));
}

TEST(LibUtilTest, ReplaceMatchesChangesTheSameTextInPlace) {
    std::string text = "2024-03-20 and 2025-01-01";
    std::string& result =
        LibUtil::replaceMatchesInString(text, "(\\d{4})-(\\d{2})-(\\d{2})", "$3.$2.$1");
    // The returned reference is the argument itself, not a copy.
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, "20.03.2024 and 01.01.2025");

    // Matching goes by character, not byte: the three bytes of "中" become a single "*".
    std::string chinese = "中文abc中";
    LibUtil::replaceMatchesInString(chinese, "[一-龥]", "*");
    EXPECT_EQ(chinese, "**abc*");

    // "(" fails when the pattern is compiled. "(b)" compiles, but "$7" names a group it lacks, so
    // that failure comes only during the replacing.
    for (const auto& [pattern, replacement] : {std::pair{"(", "x"}, std::pair{"(b)", "$7"}}) {
        std::string unchanged = "abc";
        LibUtil::replaceMatchesInString(unchanged, pattern, replacement);
        EXPECT_EQ(unchanged, "abc") << pattern;
    }
}

TEST(LibUtilTest, RegExpMatchSearchesWithPosixExtendedSyntax) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // "a.b" matches across the line break because the expression is compiled without the newline
    // option.
    for (const Case& c :
         {Case{"abc", "b", true}, Case{"abc", "^b", false}, Case{"abc", "(", false},
          Case{"abc", "^a(b|x)c$", true}, Case{"ABC", "b", false}, Case{"a\nb", "a.b", true},
          Case{"价格100元", "[0-9]+", true}, Case{"", "^$", true}}) {
        EXPECT_EQ(LibUtil::RegExpMatch(c.text, c.pattern), c.matches)
            << c.text << " ~ " << c.pattern;
    }
}

TEST(LibUtilTest, Hex2IntShiftsOncePerCharacter) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // "1g" is 1 * 16 + 0 = 16. The emoji takes two places, so 1 * 16 * 16 = 256. Sixteen f's set
    // all 64 bits, which reads as -1, and a seventeenth digit pushes the leading 1 out, leaving 0.
    for (const Case& c : {Case{"ff", 255}, Case{"FF", 255}, Case{"0x1F", 31}, Case{"#FF", 255},
                          Case{"1g", 16}, Case{"", 0}, Case{"1中", 16}, Case{"1😀", 256},
                          Case{"ffffffffffffffff", -1}, Case{"10000000000000000", 0}}) {
        EXPECT_EQ(LibUtil::hex2Int(c.text), c.value) << c.text;
    }
}

}  // namespace
