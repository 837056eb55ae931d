/*
 * Checks how sys::Value classifies, converts, compares and copies what it holds, and how
 * sys::Dictionary orders its entries. The cases pin down distinctions that callers can come to
 * depend on: absent against null, boolean against number, shared container against equal one. Each
 * test builds its own values, so no state passes between them and their order does not matter.
 * Lookups and typed reads are also tried on the wrong kind of value, where they must give none or
 * a zero value instead of failing.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using sys::Value;

TEST(ValueTest, NumberTextForms) {
    struct Case {
        Value value;
        std::string text;
    };
    // The int64 minimum is here because its magnitude does not fit in an int64, so text made by
    // negating first would overflow. The string "3" must give empty text: it only looks like a
    // number.
    const Case cases[] = {
        {Value(3), "3"},
        {Value(-42), "-42"},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(1.5), "1.5"},
        {Value(0.1), "0.1"},
        {Value(3.0), "3"},
        {Value(-0.25), "-0.25"},
        {Value(1e20), "1e+20"},
        {Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Value("3"), ""},
        {Value::null(), ""},
        {Value(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.numberText(), c.text) << c.value.description();
}

TEST(ValueTest, UnsignedBeyondInt64BecomesDouble) {
    EXPECT_TRUE(Value(std::uint64_t{42}).isInt());
    const Value big(std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(big.isDouble());
    EXPECT_DOUBLE_EQ(big.asDouble(), 18446744073709551615.0);
}

TEST(ValueTest, IsSameComparesContainersByIdentityEqualityByContent) {
    const Value a = Value::dictionary({{"k", 1}});
    const Value sharing = a;
    const Value lookalike = Value::dictionary({{"k", 1}});

    EXPECT_TRUE(a.isSame(sharing));
    EXPECT_FALSE(a.isSame(lookalike));
    EXPECT_EQ(a, lookalike);
    EXPECT_TRUE(Value("x").isSame(Value("x")));

    // The handle a is const but the container behind it is not, so this write shows through
    // sharing and leaves lookalike alone.
    a.asDictionary()->set("k", 2);
    EXPECT_EQ(sharing["k"].asInt(), 2);  // a copy shares the container
    EXPECT_NE(a, lookalike);
}

TEST(ValueTest, EqualityKeepsBooleansApartFromNumbers) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value::null(), Value());
}

TEST(ValueTest, DictionaryKeepsInsertionOrderAndSetKeepsPlace) {
    sys::Dictionary d{{"b", 1}, {"a", 2}, {"c", 3}};
    d.set("a", 20);
    d.set("d", 4);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(d.get("a").asInt(), 20);

    EXPECT_TRUE(d.remove("b"));
    EXPECT_FALSE(d.remove("b"));
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(ValueTest, RemoveDuplicateKeysKeepsFirstPlaceAndLastValue) {
    for (const int extraKeys : {0, 40}) {  // both the pairwise and the hashed path
        sys::Dictionary d;
        d.append("x", 1);
        d.append("y", 2);
        for (int i = 0; i < extraKeys; ++i) d.append("k" + std::to_string(i), i);
        // append does not look for the key, so x is now held twice; with no extra keys, three
        // entries must shrink to two.
        d.append("x", 3);
        d.removeDuplicateKeys();
        ASSERT_EQ(d.size(), 2u + extraKeys);
        EXPECT_EQ(d.keys().front(), "x");
        EXPECT_EQ(d.get("x").asInt(), 3);
        EXPECT_EQ(d.keys()[1], "y");
    }
}

TEST(ValueTest, NoneAndNullAreDistinctButBothNothing) {
    const Value none;
    const Value null = Value::null();
    EXPECT_TRUE(none.isNone());
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(none.isNothing());
    EXPECT_TRUE(null.isNothing());

    const Value d = Value::dictionary({{"n", Value::null()}});
    EXPECT_TRUE(d["n"].isNull());
    EXPECT_TRUE(d["missing"].isNone());
    // The cast picks the const char* constructor; a bare nullptr would pick the deleted one and
    // not compile.
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isNone());
}

TEST(ValueTest, LookupsOnTheWrongKindGiveNone) {
    const Value text("abc");
    EXPECT_TRUE(text["k"].isNone());
    EXPECT_TRUE(text.at(0).isNone());
    EXPECT_EQ(text.count(), 0u);
    const Value list = Value::array({1, 2});
    EXPECT_TRUE(list.at(2).isNone());
    EXPECT_TRUE(list.at(-1).isNone());
    EXPECT_EQ(list.at(1).asInt(), 2);
}

TEST(ValueTest, TypedReadsConvertNumbersOnly) {
    EXPECT_EQ(Value(2.9).asInt(), 2);
    // A plain cast of a double this large to int64 is undefined in C++, so the read has to clamp.
    EXPECT_EQ(Value(1e300).asInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(Value(0.5).asBool());
    EXPECT_EQ(Value("12").asInt(), 0);
    EXPECT_EQ(Value(12).asString(), "");
}

TEST(ValueTest, DeepCopySharesNothing) {
    const Value original = Value::dictionary({{"list", Value::array({1, Value::array({2})})}});
    const Value copy = original.deepCopy(false);
    EXPECT_EQ(copy, original);
    EXPECT_FALSE(copy.isSame(original));
    EXPECT_FALSE(copy["list"].isSame(original["list"]));
    EXPECT_FALSE(copy["list"].asArray()->isMutable());

    // Changes the innermost list, which a copy of only the outer containers would still share.
    original["list"].at(1).asArray()->push_back(3);
    EXPECT_EQ(copy["list"].at(1).count(), 1u);
}

}  // namespace
