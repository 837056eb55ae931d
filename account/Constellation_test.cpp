/*
 * Checks both star sign lookups against fixed tables: which inputs give a sign, which id it
 * carries and which badge it names for each gender.
 */
#include "account/Constellation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A missing sign and a missing image both read as "", which is how the "07" case can be compared
// although no such picture exists.
std::string imageName(const std::shared_ptr<Constellation>& sign) {
    return sign && sign->image() ? sign->image()->name() : "";
}

TEST(ConstellationTest, LookupByIdKeepsTheTextAndPicksTheBadgeByGender) {
    struct Case {
        const char* cid;
        std::int64_t gender;
        std::optional<std::string> image;  // none: no star sign at all
    };
    for (const Case& c : {
             Case{"1", 0, "constellation_1"},
             Case{"1", 1, "constellation_blue_1"},
             Case{"12", -1, "constellation_blue_12"},
             Case{"07", 0, ""},  // passes, but names no picture
             Case{"0", 0, std::nullopt},
             Case{"13", 0, std::nullopt},
             Case{"-3", 0, std::nullopt},
             Case{"天秤", 0, std::nullopt},
             Case{"", 1, std::nullopt},
         }) {
        const auto sign = Constellation::getConstellationWithCid(c.cid, c.gender);
        ASSERT_EQ(sign != nullptr, c.image.has_value()) << c.cid;
        // Cases that expect no sign stop here; going on would read an empty optional and a null
        // sign.
        if (!sign) continue;
        EXPECT_EQ(sign->cid(), c.cid);
        EXPECT_EQ(imageName(sign), *c.image) << c.cid;
        EXPECT_EQ(sign->name(), "") << "neither lookup fills the name";
    }
}

TEST(ConstellationTest, LookupByNameTakesTheTwoCharacterFormsOnly) {
    // A separate copy of the names, so that a changed order in the lookup's own table fails here:
    // "天秤" at index 6 must give id 7.
    const char* const names[] = {"白羊", "金牛", "双子", "巨蟹", "狮子", "处女",
                                 "天秤", "天蝎", "射手", "魔羯", "水瓶", "双鱼"};
    for (int id = 1; id <= 12; ++id) {
        const auto sign = Constellation::getConstellationWithName(names[id - 1], 0);
        ASSERT_NE(sign, nullptr) << names[id - 1];
        EXPECT_EQ(sign->cid(), std::to_string(id));
        EXPECT_EQ(imageName(sign), "constellation_" + std::to_string(id));
        EXPECT_EQ(sign->name(), "");
    }
    EXPECT_EQ(imageName(Constellation::getConstellationWithName("魔羯", 1)),
              "constellation_blue_10");
    // Near misses must fail too: "白羊座" has one character more than the table's entry, and "摩羯"
    // differs from "魔羯" in its first character.
    for (const char* other : {"白羊座", "摩羯", "", "Aries"}) {
        EXPECT_EQ(Constellation::getConstellationWithName(other, 0), nullptr) << other;
    }
}

}  // namespace
