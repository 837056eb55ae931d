/*
 * Checks the wrapper's reads, nesting, equality and changes on small JSON texts. Most tests build
 * their wrapper with wrap() and compare single reads, while expectOnlyDefaults covers wrappers
 * that have nothing to offer. Two kinds of emptiness are kept apart throughout: a JSON null that
 * is present, and no value at all.
 */
#include "shell/TNDataWrapper.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace {

TNDataWrapper wrap(std::string_view json) {
    const auto value = sys::Json::decode(json);
    // A text that doesn't decode is reported but doesn't end the test; the wrapper is then made
    // from an empty value, so the reads after it still work.
    EXPECT_TRUE(value.has_value()) << json;
    return TNDataWrapper::dataWrapperWithObject(value.value_or(sys::Value()));
}

// Every read of a wrapper that holds nothing readable answers with its default.
void expectOnlyDefaults(const TNDataWrapper& w) {
    // Reads both by key and by index, so whatever the wrapper holds, at least one half of the
    // checks meets the wrong kind of container.
    EXPECT_EQ(w.count(), 0u);
    EXPECT_TRUE(w.getObjectForKey("k").isNone());
    EXPECT_EQ(w.getStringForKey("k"), "");
    EXPECT_EQ(w.getIntegerForKey("k"), 0);
    EXPECT_EQ(w.getDoubleForKey("k"), 0.0);
    EXPECT_FALSE(w.getBoolForKey("k"));
    EXPECT_TRUE(w.getObjectForIndex(0).isNone());
    EXPECT_EQ(w.getStringForIndex(0), "");
    EXPECT_EQ(w.getLongLongForIndex(0), 0);
}

TEST(TNDataWrapperTest, OnlyContainersAreWrapped) {
    // A JSON null and an absent value are different values, yet both end up as a wrapper without
    // data.
    for (const sys::Value& v :
         {sys::Value("text"), sys::Value(3), sys::Value::null(), sys::Value()}) {
        const auto w = TNDataWrapper::dataWrapperWithObject(v);
        EXPECT_TRUE(w.data().isNone()) << v.description();
        expectOnlyDefaults(w);
    }
    const auto dictionary = sys::Value::dictionary({{"a", 1}});
    // Compares identity and not content: the wrapper must hold the very dictionary it was given.
    EXPECT_TRUE(TNDataWrapper::dataWrapperWithObject(dictionary).data().isSame(dictionary));
}

TEST(TNDataWrapperTest, StringReadsOfEachKindOfValue) {
    const auto w = wrap(R"({"s":"abc","e":"","i":3,"neg":-12,"f":2.5,"t":true,"no":false,
                            "n":null,"a":[1],"d":{"x":1}})");
    // An empty text, a null, a container and a missing key all read as "", so a caller who has to
    // tell them apart needs getObjectForKey.
    const std::pair<const char*, const char*> cases[] = {
        {"s", "abc"}, {"e", ""}, {"i", "3"}, {"neg", "-12"}, {"f", "2.5"},    {"t", "1"},
        {"no", "0"},  {"n", ""}, {"a", ""},  {"d", ""},      {"missing", ""},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(w.getStringForKey(key), text) << key;
}

TEST(TNDataWrapperTest, NumbersAreReadFromTheTextForm) {
    const auto w = wrap(R"({"text":"  42abc","fraction":12.7,"fractionText":"12.7","yes":"YES",
                            "true":true,"padded":"0001","zero":"0","no":"no","big":"99999999999999999999",
                            "tenth":"0.1","exp":"1.5e3","letters":"abc"})");
    EXPECT_EQ(w.getIntegerForKey("missing"), 0);
    // Leading spaces are skipped and reading stops at the first letter, so "  42abc" gives 42.
    EXPECT_EQ(w.getIntegerForKey("text"), 42);
    EXPECT_EQ(w.getIntegerForKey("fraction"), 12);
    EXPECT_EQ(w.getLongLongForKey("fractionText"), 12);
    EXPECT_EQ(w.getIntegerForKey("letters"), 0);
    // Twenty nines don't fit in 64 bits; the result stays at the largest value instead of wrapping
    // around.
    EXPECT_EQ(w.getIntegerForKey("big"), std::numeric_limits<std::int64_t>::max());
    EXPECT_DOUBLE_EQ(w.getDoubleForKey("fractionText"), 12.7);
    EXPECT_DOUBLE_EQ(w.getDoubleForKey("exp"), 1500);
    // Compared exactly with the widened 0.1f: a read in double precision would give 0.1 and fail.
    EXPECT_EQ(w.getFloatForKey("tenth"), static_cast<double>(0.1f));
    EXPECT_EQ(w.getDoubleForKey("tenth"), 0.1);
    // "0001" is true because the zeros in front don't decide it, and "  42abc" because its first
    // digit isn't zero.
    for (const char* key : {"yes", "true", "padded", "text"})
        EXPECT_TRUE(w.getBoolForKey(key)) << key;
    for (const char* key : {"zero", "no", "missing", "letters"}) {
        EXPECT_FALSE(w.getBoolForKey(key)) << key;
    }
}

TEST(TNDataWrapperTest, NestedWrappersShareTheReply) {
    const auto w = wrap(R"({"data":{"list":[{"id":7},"x"]},"text":"t"})");
    const auto data = w.getDataWrapperForKey("data");
    // Identity shows that the nested wrapper refers to the reply's own object and not to a copy.
    EXPECT_TRUE(data.data().isSame(w.data()["data"]));
    const auto list = data.getDataWrapperForKey("list");
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.getDataWrapperForIndex(0).getIntegerForKey("id"), 7);

    // A missing key gives an empty dictionary, whereas the text below, which is present but no
    // container, gives a wrapper without data.
    const auto missing = w.getDataWrapperForKey("missing");
    EXPECT_TRUE(missing.data().isDictionary());
    expectOnlyDefaults(missing);
    const auto text = w.getDataWrapperForKey("text");
    EXPECT_TRUE(text.data().isNone());
    expectOnlyDefaults(text);

    // Element 1 is the text "x" and leaves no data; 2 and -1 lie outside the two elements and give
    // an empty array.
    EXPECT_TRUE(list.getDataWrapperForIndex(1).data().isNone());
    EXPECT_TRUE(list.getDataWrapperForIndex(2).data().isArray());
    EXPECT_TRUE(list.getDataWrapperForIndex(-1).data().isArray());
    // A container of the wrong kind counts as a missing entry. The fallback follows the way of
    // asking, so a key asked of an array gives a dictionary and an index asked of a dictionary
    // gives an array.
    EXPECT_TRUE(list.getDataWrapperForKey("k").data().isDictionary());
    EXPECT_TRUE(w.getDataWrapperForIndex(0).data().isArray());
}

TEST(TNDataWrapperTest, IndexReadsStayInsideTheArray) {
    const auto w = wrap(R"([null,"5",6.5,true])");
    // The first element exists and is null, while the indexes -1 and 4 around the four elements
    // find no value.
    EXPECT_TRUE(w.getObjectForIndex(0).isNull());
    EXPECT_TRUE(w.getObjectForIndex(-1).isNone());
    EXPECT_TRUE(w.getObjectForIndex(4).isNone());
    EXPECT_EQ(w.getStringForIndex(0), "");
    EXPECT_EQ(w.getIntegerForIndex(1), 5);
    EXPECT_DOUBLE_EQ(w.getDoubleForIndex(2), 6.5);
    // 6.5 has an exact single precision form, so an exact comparison holds here, unlike with 0.1.
    EXPECT_EQ(w.getFloatForIndex(2), 6.5);
    EXPECT_TRUE(w.getBoolForIndex(3));
    // A key made of digits is not taken as an index into an array.
    EXPECT_EQ(w.getStringForKey("0"), "");
    EXPECT_TRUE(wrap(R"({"n":null})").getObjectForKey("n").isNull());
}

TEST(TNDataWrapperTest, EqualityIsIdentityOfTheContainer) {
    const auto a = wrap(R"({"k":1})");
    const auto b = wrap(R"({"k":1})");
    const TNDataWrapper copy = a;
    // Two decodes of the same text make two containers, so equal content isn't enough; the copied
    // wrapper shares its container and is equal.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == copy);
    EXPECT_EQ(a.hash(), copy.hash());
    EXPECT_TRUE(TNDataWrapper() == TNDataWrapper::dataWrapperWithObject(sys::Value("x")));
    EXPECT_EQ(a.description(), a.data().description());
}

TEST(TNDataWrapperTest, ChangesOfMutableContainers) {
    auto d = wrap(R"({"a":1})");
    EXPECT_TRUE(d.setData(sys::Value("v"), "b"));
    EXPECT_EQ(d.getStringForKey("b"), "v");
    EXPECT_TRUE(d.removeDataForKey("a"));
    // The first removal already took the key away, so nothing changes the second time.
    EXPECT_FALSE(d.removeDataForKey("a"));
    EXPECT_FALSE(d.addData(1));
    EXPECT_FALSE(d.insertData(1, 0));

    auto a = wrap("[1,2]");
    // From [1,2] the accepted changes lead to [1,2,3], then [0,1,2,3], then [0,1,20,3], and
    // removing index 1 leaves [0,20,3]. The refused calls in between must leave no trace in that
    // result.
    EXPECT_TRUE(a.addData(3));
    EXPECT_TRUE(a.insertData(0, 0));
    EXPECT_FALSE(a.insertData(9, static_cast<std::int64_t>(a.count())));
    EXPECT_FALSE(a.insertData(9, -1));
    EXPECT_TRUE(a.setData(sys::Value(20), 2));
    EXPECT_FALSE(a.setData(sys::Value(20), 4));
    EXPECT_TRUE(a.removeDataAtIndex(1));
    EXPECT_FALSE(a.removeDataAtIndex(3));
    EXPECT_EQ(a.toString(), "[0,20,3]");
    EXPECT_FALSE(a.setData(sys::Value(1), "k"));

    auto frozen = wrap("[1]");
    // Freezes the array through the shared container, and the wrapper notices because it asks the
    // array itself before each change.
    frozen.data().asArray()->setMutable(false);
    EXPECT_FALSE(frozen.addData(2));
    EXPECT_EQ(frozen.count(), 1u);
}

TEST(TNDataWrapperTest, PrintDataWritesTheDescription) {
    // The capture has to exist before printData runs, or the line would not be recorded.
    sys::Log::Capture capture;
    wrap(R"({"k":"v"})").printData();
    ASSERT_EQ(capture.lines().size(), 1u);
    // The expected text comes from a separately built dictionary, which works because the
    // description depends on content and not on identity.
    EXPECT_EQ(capture.lines()[0],
              "data is:\r\n " + sys::Value::dictionary({{"k", "v"}}).description());
}

}  // namespace
