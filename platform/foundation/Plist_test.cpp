#include "platform/foundation/Plist.h"

#include <sys/stat.h>

#include "platform/foundation/File.h"
#include "testing/SandboxTest.h"

namespace {

using sys::Plist;
using sys::Value;

class PlistTest : public testing::SandboxTest {
protected:
    static Value sample() {
        return Value::dictionary({
            {"zeta", "女神 <&> \"quoted\""},
            {"alpha", Value::array({1, -5, INT64_MIN, 2.5, true, false})},
            {"nested", Value::dictionary({{"data", sys::Data{0, 1, 255}},
                                          {"empty", Value::array({})},
                                          {"inner", Value::dictionary({})}})},
            {"date", sys::Date{1700000000}},
            {"big", INT64_MAX},
            {"tenth", 0.1},
        });
    }
};

TEST_F(PlistTest, RoundTripsInBothFormats) {
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto path = sandbox() / "round.plist";
        ASSERT_TRUE(Plist::write(path, sample(), format));
        const auto back = Plist::read(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sample()) << back->description();
        EXPECT_EQ(back->asDictionary()->keys(), sample().asDictionary()->keys());
        // Booleans stay booleans and integers stay integers.
        EXPECT_TRUE((*back)["alpha"].at(4).isBool());
        EXPECT_TRUE((*back)["alpha"].at(0).isInt());
        EXPECT_TRUE((*back)["date"].isDate());
    }
}

TEST_F(PlistTest, BinaryKeepsFractionsOfSeconds) {
    const Value date(sys::Date{1700000000.25});
    const auto bytes = Plist::encode(date, Plist::Format::Binary);
    ASSERT_TRUE(bytes);
    const auto back = Plist::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asDate(), date.asDate());
}

TEST_F(PlistTest, ValuesWithoutPropertyListFormAreRefusedAndNothingIsWritten) {
    const Value cases[] = {
        Value::null(),
        Value(),
        Value::dictionary({{"ok", 1}, {"bad", Value::null()}}),
        Value::array({1, Value::array({Value::dictionary({{"deep", Value()}})})}),
        Value(std::string("nul\0inside", 10)),
    };
    const auto fresh = sandbox() / "fresh.plist";
    const auto existing = sandbox() / "existing.plist";
    ASSERT_TRUE(Plist::write(existing, sample()));
    const auto before = sys::readFile(existing);
    for (const auto& value : cases) {
        std::string error;
        EXPECT_FALSE(Plist::write(fresh, value, Plist::Format::Binary, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_FALSE(Plist::write(existing, value, Plist::Format::Xml));
        EXPECT_EQ(sys::readFile(existing), before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary left behind
}

TEST_F(PlistTest, WriteHonoursPermissions) {
    const auto path = sandbox() / "private.plist";
    using std::filesystem::perms;
    ASSERT_TRUE(Plist::write(path, sample(), Plist::Format::Binary,
                             perms::owner_read | perms::owner_write));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PlistTest, CorruptOrTruncatedInputGivesNone) {
    for (const auto format : {Plist::Format::Xml, Plist::Format::Binary}) {
        const auto bytes = Plist::encode(sample(), format);
        ASSERT_TRUE(bytes);
        // Every cut short enough to lose the dictionary's end must be refused, not crash.
        const std::size_t usable =
            format == Plist::Format::Xml ? bytes->size() - 20 : bytes->size();
        for (std::size_t length = 0; length < usable; ++length) {
            const sys::Data cut(bytes->begin(), bytes->begin() + static_cast<long>(length));
            EXPECT_FALSE(Plist::decode(cut)) << length;
        }
        sys::Data flipped = *bytes;
        for (std::size_t i = 0; i < flipped.size(); ++i) {
            flipped[i] ^= 0x5A;
            (void)Plist::decode(flipped);  // any result but a crash will do
            flipped[i] ^= 0x5A;
        }
    }
    const std::string garbage = "not a plist at all";
    EXPECT_FALSE(Plist::decode(sys::Data(garbage.begin(), garbage.end())));
    std::string error;
    EXPECT_FALSE(Plist::read(sandbox() / "missing.plist", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
