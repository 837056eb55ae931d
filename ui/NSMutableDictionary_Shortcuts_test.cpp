/*
 * Checks the boxing of each scalar kind at ordinary and extreme values, the text form of a float
 * along three ways out of the dictionary, and the store, replace and remove paths of
 * setObjectOrNil. Each test builds its own dictionary, so no state passes between them.
 */
#include "ui/NSMutableDictionary_Shortcuts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/foundation/Json.h"
#include "shell/TNDataWrapper.h"

namespace {

TEST(NSMutableDictionaryShortcutsTest, BoxingSettersStoreNumbers) {
    sys::Dictionary d;
    setFloat(d, "f", 1.5F);
    setDouble(d, "d", 0.25);
    setLongLong(d, "ll", std::numeric_limits<std::int64_t>::min());
    setUnsignedLongLong(d, "ull", 7);
    // The largest unsigned value cannot fit a signed 64-bit integer, so this entry takes the
    // double branch, while the 7 above takes the integer one.
    setUnsignedLongLong(d, "huge", std::numeric_limits<std::uint64_t>::max());
    setBool(d, "b", true);
    setInteger(d, "i", -3);
    setUnsignedInteger(d, "u", 9);

    EXPECT_EQ(d["f"], sys::Value(1.5));
    EXPECT_EQ(d["d"], sys::Value(0.25));
    EXPECT_EQ(d["ll"].asInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(d["ull"], sys::Value(7));
    EXPECT_TRUE(d["huge"].isDouble());
    // The literal rounds to the same double as the stored value, 2 to the 64th, so the comparison
    // holds although neither side is exactly the integer.
    EXPECT_DOUBLE_EQ(d["huge"].asDouble(), 18446744073709551615.0);
    EXPECT_TRUE(d["b"].isBool());
    EXPECT_TRUE(d["b"].asBool());
    EXPECT_EQ(d["i"], sys::Value(-3));
    EXPECT_EQ(d["u"], sys::Value(9));
}

TEST(NSMutableDictionaryShortcutsTest, AFloatHasOneTextFormEverywhere) {
    sys::Dictionary d;
    // Neither 0.1F nor 3.3F is exact in binary. A bare cast to double would bring the float's
    // rounding error into all the texts below.
    setFloat(d, "f", 0.1F);
    setFloat(d, "g", 3.3F);
    EXPECT_EQ(d["f"].numberText(), "0.1");
    EXPECT_EQ(TNDataWrapper::dataWrapperWithObject(sys::Value(d)).getStringForKey("f"), "0.1");
    EXPECT_EQ(sys::Json::encode(sys::Value(d)), R"({"f":0.1,"g":3.3})");
}

TEST(NSMutableDictionaryShortcutsTest, SetObjectOrNilStoresReplacesOrRemoves) {
    sys::Dictionary d{{"token", "old"}, {"keep", 1}};

    setObjectOrNil(d, "token", "new");
    EXPECT_EQ(d["token"], sys::Value("new"));

    setObjectOrNil(d, "null", sys::Value::null());
    EXPECT_TRUE(d["null"].isNull());

    setObjectOrNil(d, "token", sys::Value());
    EXPECT_FALSE(d.contains("token"));
    // Removing a key that was never there must not create an entry for it.
    setObjectOrNil(d, "absent", sys::Value());
    EXPECT_FALSE(d.contains("absent"));

    setObjectOrNil(d, std::nullopt, "value");
    // The missing key added nothing and "token" is gone, which leaves the untouched entry and the
    // stored null.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"keep", "null"}));
}

}  // namespace
