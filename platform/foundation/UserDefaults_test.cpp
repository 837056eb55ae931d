#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "testing/SandboxTest.h"

namespace {

using sys::UserDefaults;
using sys::Value;

class UserDefaultsTest : public testing::SandboxTest {
protected:
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    static std::filesystem::path file() { return sys::Paths::preferences() / "drapolix.plist"; }
    // What a fresh launch would see.
    static void relaunch() { sys::TestReset::resetAll(); }
};

TEST_F(UserDefaultsTest, EveryChangeIsOnDiskWhenTheSetterReturns) {
    defaults().setBool(true, "CONFIG_SHAKE");
    defaults().setString("13800000000", "phone");
    defaults().setObject(Value::array({"a", "b"}), "history");
    defaults().setObject(sys::Date{1700000000}, "AlertDate");

    const auto onDisk = sys::Plist::read(file());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["phone"].asString(), "13800000000");

    relaunch();
    EXPECT_TRUE(defaults().boolForKey("CONFIG_SHAKE"));
    EXPECT_EQ(defaults().stringForKey("phone"), "13800000000");
    EXPECT_EQ(defaults().objectForKey("history"), Value::array({"a", "b"}));
    EXPECT_EQ(defaults().dateForKey("AlertDate"), sys::Date{1700000000});
    EXPECT_TRUE(defaults().synchronize());

    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform) {
    struct Case {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {Value("YES"), true, 0, "YES"},
        {Value("true"), true, 0, "true"},
        {Value("1"), true, 1, "1"},
        {Value("0001"), true, 1, "0001"},
        {Value("  42abc"), true, 42, "  42abc"},
        {Value("-7"), true, -7, "-7"},
        {Value("no"), false, 0, "no"},
        {Value("0"), false, 0, "0"},
        {Value(""), false, 0, ""},
        {Value("99999999999999999999"), true, INT64_MAX, "99999999999999999999"},
        {Value(true), true, 1, "1"},
        {Value(0), false, 0, "0"},
        {Value(2.75), true, 2, "2.75"},
        {Value::array({1}), false, 0, std::nullopt},
        {Value(), false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        defaults().setObject(c.stored, "k");
        EXPECT_EQ(defaults().boolForKey("k"), c.asBool) << c.stored.description();
        EXPECT_EQ(defaults().integerForKey("k"), c.asInteger) << c.stored.description();
        EXPECT_EQ(defaults().stringForKey("k"), c.asString) << c.stored.description();
    }
    defaults().setString(" 2.5x", "d");
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("d"), 2.5);
}

TEST_F(UserDefaultsTest, RemovingAndSettingNoneForgetTheKeyDurably) {
    defaults().setInteger(5, "a");
    defaults().setInteger(6, "b");
    defaults().removeObjectForKey("a");
    defaults().setObject(Value(), "b");
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("a").isNone());
    EXPECT_TRUE(defaults().objectForKey("b").isNone());
    EXPECT_EQ(defaults().dictionaryRepresentation().count(), 0u);
}

TEST_F(UserDefaultsTest, NullIsRefusedAndTheStoreKeepsItsValue) {
    defaults().setString("kept", "k");
    EXPECT_FALSE(defaults().setObject(Value::dictionary({{"x", Value::null()}}), "k"));
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
    relaunch();
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
}

TEST_F(UserDefaultsTest, ReturnedContainersAreCopies) {
    defaults().setObject(Value::array({"a"}), "history");
    const Value read = defaults().objectForKey("history");
    read.asArray()->push_back("b");
    EXPECT_EQ(defaults().objectForKey("history").count(), 1u);

    const Value stored = Value::array({"x"});
    defaults().setObject(stored, "other");
    stored.asArray()->push_back("y");
    EXPECT_EQ(defaults().objectForKey("other").count(), 1u);
}

TEST_F(UserDefaultsTest, ACorruptFileReadsAsEmptyAndIsReplacedByTheNextChange) {
    const std::string junk = "bplist00 truncated";
    ASSERT_TRUE(sys::writeFileAtomically(file(), junk));
    EXPECT_TRUE(defaults().objectForKey("anything").isNone());
    defaults().setBool(true, "CONFIG_VOICE");
    relaunch();
    EXPECT_TRUE(defaults().boolForKey("CONFIG_VOICE"));
}

TEST_F(UserDefaultsTest, EachSandboxHasItsOwnStore) {
    defaults().setString("first", "k");
    const auto other = sandbox() / "other-root";
    sys::Paths::setRootForTesting(other);
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("k").isNone());
    sys::Paths::setRootForTesting(sandbox());
    relaunch();
    EXPECT_EQ(defaults().stringForKey("k"), "first");
}

}  // namespace
