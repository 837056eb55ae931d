/*
 * Checks decoding and encoding, partly through tables of cases: the kinds and order of decoded
 * values, number limits, escapes, malformed and deeply nested input, and the exact text that
 * encoding gives. The tests share no state. The table loops print the input or value of a failing
 * case, so a new case needs only a new row.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using sys::Json;
using sys::Value;

TEST(JsonTest, DecodesEveryKindInDocumentOrder) {
    const auto v =
        Json::decode(R"({"z":1,"a":-2,"f":1.5,"t":true,"n":null,"s":"x","l":[1,"2",[]],"o":{}})");
    ASSERT_TRUE(v);
    const auto& d = *v->asDictionary();
    // z comes before a in the text, so a dictionary that sorted its keys would fail here.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "f", "t", "n", "s", "l", "o"}));
    EXPECT_TRUE(d["z"].isInt());
    EXPECT_EQ(d["a"].asInt(), -2);
    EXPECT_TRUE(d["f"].isDouble());
    EXPECT_TRUE(d["t"].isBool());
    EXPECT_TRUE(d["n"].isNull());
    EXPECT_EQ(d["s"].asString(), "x");
    EXPECT_EQ(d["l"].count(), 3u);
    EXPECT_TRUE(d["l"].at(2).isArray());
    EXPECT_TRUE(d["o"].isDictionary());
    EXPECT_TRUE(d.isMutable());
    EXPECT_TRUE(d["l"].asArray()->isMutable());
}

TEST(JsonTest, NumbersKeepTheirKind) {
    struct Case {
        const char* text;
        Value expected;
        Value::Type type;
    };
    // The rows sit on both sides of the Int range: 9223372036854775807 is the largest Int, and one
    // more becomes a Double. 1e2 is a Double although its value is whole.
    const Case cases[] = {
        {"9223372036854775807", Value(INT64_MAX), Value::Type::Int},
        {"-9223372036854775808", Value(INT64_MIN), Value::Type::Int},
        {"9223372036854775808", Value(9223372036854775808.0), Value::Type::Double},
        {"18446744073709551616", Value(18446744073709551616.0), Value::Type::Double},
        {"1e2", Value(100.0), Value::Type::Double},
        {"0", Value(0), Value::Type::Int},
        {"-0.5", Value(-0.5), Value::Type::Double},
    };
    for (const auto& c : cases) {
        const auto v = Json::decode(c.text);
        ASSERT_TRUE(v) << c.text;
        // The kind is checked by itself, so the result does not hang on whether == tells an Int
        // from a Double of the same value.
        EXPECT_EQ(v->type(), c.type) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
    }
}

TEST(JsonTest, UnicodeEscapesIncludingSurrogatePairs) {
    // The raw string leaves the escapes for the decoder. The pair d83d, de00 joins to U+1F600:
    // 0x10000 + 0x3d * 0x400 + 0x200, the four bytes expected below.
    const auto v = Json::decode(R"(["\u5973\u795e","\ud83d\ude00","caf\u00e9","a\"\\\/\n"])");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->at(0).asString(), "女神");
    EXPECT_EQ(v->at(1).asString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(v->at(2).asString(), "caf\xC3\xA9");
    EXPECT_EQ(v->at(3).asString(), "a\"\\/\n");
}

TEST(JsonTest, MalformedInputGivesAnErrorNeverAnException) {
    const char* cases[] = {
        "",      "   ",      "{",        R"({"a":1)",   R"({"a" 1})", "[1,]",
        "nul",   "01",       "{} extra", R"("\ud83d")", "\"\xFF\"",   R"({"a":})",
        "[1 2]", "'single'", "NaN",      R"({"a":1,})",
    };
    for (const char* text : cases) {
        // Declared anew for each text, so a message left by an earlier case cannot pass for this
        // one's.
        std::string error;
        std::optional<Value> v;
        EXPECT_NO_THROW(v = Json::decode(text, &error)) << text;
        EXPECT_FALSE(v) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(JsonTest, DeepNestingIsRefusedNotRecursedInto) {
    // The builder refuses the 513th bracket, so the 99487 after it are never opened; the 100
    // levels below are well within the limit.
    const std::string deep(100000, '[');
    std::string error;
    EXPECT_FALSE(Json::decode(deep + std::string(100000, ']'), &error));
    EXPECT_FALSE(error.empty());
    const std::string fine(100, '[');
    EXPECT_TRUE(Json::decode(fine + std::string(100, ']')));
}

TEST(JsonTest, DuplicateKeysLastValueWins) {
    const auto v = Json::decode(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->count(), 2u);
    EXPECT_EQ((*v)["a"].asInt(), 3);
}

TEST(JsonTest, EncodesCompactly) {
    struct Case {
        Value value;
        std::string json;
    };
    const Case cases[] = {
        {Value::dictionary({{"b", 1}, {"a", Value::array({true, Value::null(), 1.5})}}),
         R"({"b":1,"a":[true,null,1.5]})"},
        {Value(), "null"},
        {Value(sys::Data{1, 2}), "null"},
        {Value(sys::Date{1500000000.5}), "1500000000.5"},
        {Value(3.0), "3.0"},
        {Value(0.1), "0.1"},
        {Value(INT64_MIN), "-9223372036854775808"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value("q\"b\\s\n\t\x01/女"), R"("q\"b\\s\n\t\u0001/女")"},
        {Value("bad\xFFutf8"), "\"bad\xEF\xBF\xBDutf8\""},
        {Value::array({}), "[]"},
        {Value::dictionary({}), "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::encode(c.value), c.json) << c.value.description();
}

TEST(JsonTest, RoundTripKeepsValueAndKinds) {
    const Value original = Value::dictionary({
        {"int", 7},
        {"double", 7.0},
        {"tiny", 5e-324},
        {"bool", false},
        {"null", Value::null()},
        {"text", "女神 \xF0\x9F\x98\x80 \"quoted\""},
        {"nested", Value::array({Value::dictionary({{"k", Value::array({})}}), -1})},
    });
    // 7.0 has to be written with its fraction, or it would come back as an Int. 5e-324, the
    // smallest positive double, survives only if its text reads back to the same value.
    const auto back = Json::decode(Json::encode(original));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
    EXPECT_TRUE((*back)["double"].isDouble());
    EXPECT_TRUE((*back)["bool"].isBool());
    EXPECT_EQ(back->asDictionary()->keys(), original.asDictionary()->keys());
}

TEST(JsonTest, DecodesBytes) {
    const std::string text = R"({"k":"v"})";
    // The bytes carry no terminating null, so the decoder must go by their length.
    const auto v = Json::decode(sys::Data(text.begin(), text.end()));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["k"].asString(), "v");
}

}  // namespace
