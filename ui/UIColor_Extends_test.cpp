/*
 * Checks the reading of hex text, the inverse colour and the table of colour names. The name tests
 * point the resources directory at their sandbox, so the table sees only a list that the test
 * itself writes. Since the first lookup fills the table, a list has to be written before that
 * lookup, or the table reset afterwards.
 */
#include "ui/UIColor_Extends.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "testing/SandboxTest.h"

namespace {

const sys::Color kOrange = sys::Color::rgb255(0xff, 0x66, 0x00);

TEST(UIColorExtendsTest, HexTextReadsSixDigitsBehindOptionalPrefixes) {
    for (const char* text : {"ff6600", "#ff6600", "0xff6600", "0XFF6600", "#0xff6600"}) {
        EXPECT_EQ(colorWithHexString(text), kOrange) << text;
    }
    // Five digits and one blank make the required six characters; the missing leading digit reads
    // as zero, giving 01 23 45.
    EXPECT_EQ(colorWithHexString(" 12345"), sys::Color::rgb255(0x01, 0x23, 0x45));
    EXPECT_EQ(colorWithHexString("12345 "), sys::Color::rgb255(0x01, 0x23, 0x45));
    // The last two have the right length: the inner blank survives trimming, and the sign is
    // refused because each character must be a hex digit.
    for (const char* text : {"#fff", "ff66001", "12345g", "", "0x", "#", "12 345", "+12345"}) {
        EXPECT_EQ(colorWithHexString(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(UIColorExtendsTest, HexTextWithAlpha) {
    EXPECT_EQ(colorWithHexString("00aee6", 0.5), sys::Color::rgb255(0x00, 0xae, 0xe6, 0.5));
    EXPECT_EQ(colorWithHexString("00aeg6", 0.5), std::nullopt);
}

TEST(UIColorExtendsTest, InverseKeepsAlpha) {
    EXPECT_EQ(inverseColor(sys::Color::rgba(1, 0, 0, 1)), sys::Color::rgba(0, 1, 1, 1));
    EXPECT_EQ(inverseColor(sys::Color::white(1, 0.5)), sys::Color::white(0, 0.5));
}

class ColorNameTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv runs. The optional keeps "not set" apart from "set to empty", so
        // TearDown can restore either state.
        const char* old = std::getenv("DRAPOLIX_RESOURCES");
        oldResources_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("DRAPOLIX_RESOURCES", sandbox().c_str(), 1);
    }
    void TearDown() override {
        if (oldResources_) {
            ::setenv("DRAPOLIX_RESOURCES", oldResources_->c_str(), 1);
        } else {
            ::unsetenv("DRAPOLIX_RESOURCES");
        }
        SandboxTest::TearDown();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but
    // carries on.
    void writeColorList(const sys::Dictionary& entries) {
        ASSERT_TRUE(sys::Plist::write(sandbox() / "Utility.bundle" / "colors-with-names.plist",
                                      sys::Value(std::make_shared<sys::Dictionary>(entries)),
                                      sys::Plist::Format::Xml));
    }

private:
    std::optional<std::string> oldResources_;
};

TEST_F(ColorNameTest, PlatformNamesAndTransparentWithoutAList) {
    EXPECT_EQ(colorWithName("_black"), sys::Color::black());
    EXPECT_EQ(colorWithName("_Black"), sys::Color::black());
    EXPECT_EQ(colorWithName("_LightGray"), sys::Color::named("lightGray"));
    // Platform colours are stored only with the leading underscore, which leaves the plain names
    // to the list.
    EXPECT_EQ(colorWithName("black"), std::nullopt);
    EXPECT_EQ(colorWithName("TRANSPARENT"), sys::Color::clear());
    EXPECT_EQ(colorWithName("_red", 0.25), sys::Color::rgba(1, 0, 0, 0.25));
    EXPECT_EQ(colorWithName("nothing", 0.25), std::nullopt);
}

// The list replaces "_red", since it is read after the platform names, but not "transparent",
// which is written last. The unreadable text and the number are skipped without stopping the other
// entries.
TEST_F(ColorNameTest, ListEntriesAddNamesButTransparentStaysClear) {
    writeColorList({{"Black", sys::Value("111111")},
                    {"transparent", sys::Value("ffffff")},
                    {"_red", sys::Value("00ff00")},
                    {"broken", sys::Value("not a colour")},
                    {"number", sys::Value(std::int64_t{5})}});
    EXPECT_EQ(colorWithName("BLACK"), sys::Color::rgb255(0x11, 0x11, 0x11));
    EXPECT_EQ(colorWithName("Transparent"), sys::Color::clear());
    EXPECT_EQ(colorWithName("_red"), sys::Color::rgba(0, 1, 0, 1));
    EXPECT_EQ(colorWithName("broken"), std::nullopt);
    EXPECT_EQ(colorWithName("number"), std::nullopt);
}

TEST_F(ColorNameTest, TableIsBuiltOnceUntilReset) {
    // This failed lookup already builds the table, so the list written next stays unseen until the
    // reset.
    EXPECT_EQ(colorWithName("late"), std::nullopt);
    writeColorList({{"late", sys::Value("ff6600")}});
    EXPECT_EQ(colorWithName("late"), std::nullopt);
    sys::TestReset::resetAll();
    EXPECT_EQ(colorWithName("late"), kOrange);
}

}  // namespace
