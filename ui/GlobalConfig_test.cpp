#include "ui/GlobalConfig.h"

#include <gtest/gtest.h>

#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/SandboxTest.h"

namespace {

TEST(GlobalConfigTest, ChecksAcceptOnlyNonEmptyValuesOfTheirKind) {
    struct Case {
        sys::Value value;
        bool isString, isArray, isDictionary;
    };
    const Case cases[] = {
        {sys::Value(), false, false, false},
        {sys::Value::null(), false, false, false},
        {"", false, false, false},
        {"a", true, false, false},
        {5, false, false, false},
        {true, false, false, false},
        {sys::Value::array(), false, false, false},
        {sys::Value::array({""}), false, true, false},
        {sys::Value::dictionary(), false, false, false},
        {sys::Value::dictionary({{"k", sys::Value::null()}}), false, false, true},
        {sys::Data{1}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(c.value), c.isString)
            << c.value.description();
        EXPECT_EQ(GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(c.value), c.isArray)
            << c.value.description();
        EXPECT_EQ(GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(c.value),
                  c.isDictionary)
            << c.value.description();
    }
}

TEST(GlobalConfigTest, ConvertToStringGivesOnlyNonEmptyTexts) {
    EXPECT_EQ(GlobalConfig::convertToString("衬衫"), "衬衫");
    EXPECT_EQ(GlobalConfig::convertToString(5), "");
    EXPECT_EQ(GlobalConfig::convertToString(""), "");
    EXPECT_EQ(GlobalConfig::convertToString(sys::Value::null()), "");
}

TEST(GlobalConfigTest, ContainerConversionsPassTheVeryObjectOrANewEmptyOne) {
    const auto array = sys::Value::array({1});
    EXPECT_EQ(GlobalConfig::convertToArray(array), array.asArray());
    const auto emptyArray = sys::Value::array();
    const auto converted = GlobalConfig::convertToArray(emptyArray);
    EXPECT_TRUE(converted->empty());
    EXPECT_NE(converted, emptyArray.asArray());
    EXPECT_TRUE(GlobalConfig::convertToArray(sys::Value::dictionary({{"k", 1}}))->empty());

    const auto dictionary = sys::Value::dictionary({{"k", 1}});
    EXPECT_EQ(GlobalConfig::convertToDictionary(dictionary), dictionary.asDictionary());
    const auto emptyDictionary = sys::Value::dictionary();
    EXPECT_NE(GlobalConfig::convertToDictionary(emptyDictionary), emptyDictionary.asDictionary());
    EXPECT_TRUE(GlobalConfig::convertToDictionary(array)->empty());
}

TEST(GlobalConfigTest, ConvertToNumberKeepsNumbersAndBooleans) {
    EXPECT_EQ(GlobalConfig::convertToNumber(true), sys::Value(true));
    EXPECT_EQ(GlobalConfig::convertToNumber(2.5), sys::Value(2.5));
    EXPECT_EQ(GlobalConfig::convertToNumber(7), sys::Value(7));
    const auto fromText = GlobalConfig::convertToNumber("1");
    EXPECT_TRUE(fromText.isBool());
    EXPECT_FALSE(fromText.asBool());
}

class SaveUserDefaultTest : public testing::SandboxTest {
protected:
    static void relaunch() { sys::TestReset::resetAll(); }
};

TEST_F(SaveUserDefaultTest, WritesEveryKeyToDiskAndLeavesOthersAlone) {
    auto& defaults = sys::UserDefaults::standard();
    defaults.setObject("kept", "other");
    defaults.setObject("old", "CONFIG_SHAKE");

    GlobalConfig::saveUserDefaultWithDictionary(
        sys::Dictionary{{"CONFIG_SHAKE", true}, {"CONFIG_VOICE", false}, {"phone", "138"}});
    EXPECT_TRUE(defaults.boolForKey("CONFIG_SHAKE"));

    relaunch();
    auto& reread = sys::UserDefaults::standard();
    EXPECT_EQ(reread.objectForKey("CONFIG_SHAKE"), sys::Value(true));
    EXPECT_EQ(reread.objectForKey("CONFIG_VOICE"), sys::Value(false));
    EXPECT_EQ(reread.objectForKey("phone"), sys::Value("138"));
    EXPECT_EQ(reread.objectForKey("other"), sys::Value("kept"));
}

TEST_F(SaveUserDefaultTest, AnEmptyDictionaryChangesNothing) {
    sys::UserDefaults::standard().setObject("v", "k");
    const auto before = sys::UserDefaults::standard().dictionaryRepresentation();
    GlobalConfig::saveUserDefaultWithDictionary({});
    relaunch();
    EXPECT_EQ(sys::UserDefaults::standard().dictionaryRepresentation(), before);
}

}  // namespace
