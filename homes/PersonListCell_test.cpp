/*
 * Loads the row by its nib name, fills it from JSON text through PeopleModelItem and reads the
 * result back from the views. Parsing and display are thus checked together, from the reply's keys
 * to the colours. The second test fills one row several times, as a table does when it reuses
 * rows.
 */
#include "homes/PersonListCell.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "platform/foundation/Json.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "shell/TNDataWrapper.h"
#include "summon/SummonTest.h"
#include "ui/StarView.h"

namespace {

// The row's own colours are local to its source file, so they are repeated here and have to change
// with them.
const sys::Color kPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kBlue = sys::Color::rgb255(48, 187, 232);

class PersonListCellTest : public SummonTest {
protected:
    // The nib's first view is the row; if it were of another type the cast would leave null, which
    // the first test asserts against.
    std::shared_ptr<PersonListCell> cell = std::dynamic_pointer_cast<PersonListCell>(
        sys::Nib::loadNibNamed(PersonListCell::kNibName, nullptr).front());

    // The decoded value is used without a check, so the text must be valid JSON.
    void show(const std::string& json) {
        auto person = std::make_shared<PeopleModelItem>();
        person->parseData(TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json)));
        cell->onReloadData(person);
    }

    // Adds up the badges of every StarView in the cloud, so one left over from an earlier person
    // would raise the count.
    std::size_t tagBadges() const {
        std::size_t badges = 0;
        for (const auto& view : cell->tagsView()->subviews()) {
            if (const auto cloud = std::dynamic_pointer_cast<StarView>(view))
                badges += cloud->starViews().size();
        }
        return badges;
    }

    // No image reads as an empty name, so a cleared sign can be compared like the others.
    std::string signImage() const {
        const auto image = cell->consIV()->image();
        return image ? image->name() : "";
    }
};

TEST_F(PersonListCellTest, AManShowsHisStyleInBlueWithTagsStarSignAndCounters) {
    ASSERT_TRUE(cell);
    show(R"({"uid":"1001","nickname":"林默","sex":"1","city":"北京","vip":"1","kindname":"简约",
             "jobname":"工程师","star":"3","tags":["简约","运动"],"goods_like_num":"3",
             "goods_buy_num":"12"})");
    EXPECT_EQ(cell->nicknameLabel()->text(), "林默");
    EXPECT_EQ(cell->nicknameLabel()->textColor(), kBlue);
    EXPECT_EQ(cell->hobLabel()->text(), "范儿：简约");
    EXPECT_EQ(cell->jobLabel()->text(), "职业：工程师");
    EXPECT_EQ(cell->cityLabel()->text(), "北京");
    EXPECT_FALSE(cell->vipIV()->isHidden());
    EXPECT_EQ(signImage(), "constellation_blue_3");
    EXPECT_EQ(tagBadges(), 2u);
    EXPECT_EQ(cell->tagsView()->frame().height(), PersonListCell::kTagsHeight);

    const auto& liked = cell->favNumber()->attributedText();
    ASSERT_TRUE(liked);
    EXPECT_EQ(liked->string(), "喜欢了3件");
    // "喜欢了" takes positions 0 to 2, so the number is at 3 and position 0 must have another colour.
    EXPECT_EQ(liked->colorAt(3), kPink) << "the number in pink";
    EXPECT_NE(liked->colorAt(0), kPink);
    EXPECT_EQ(liked->fontAt(0), sys::Font::system(9));
    ASSERT_TRUE(cell->buyerNumber()->attributedText());
    EXPECT_EQ(cell->buyerNumber()->attributedText()->string(), "购买了12件");
    // Position 4 is the second digit of 12, which shows that the pink range covers the whole
    // number.
    EXPECT_EQ(cell->buyerNumber()->attributedText()->colorAt(4), kPink);
}

TEST_F(PersonListCellTest, AReusedRowKeepsNothingOfTheEarlierPerson) {
    // Fills nearly every field first, so that the cases below have something to clear.
    show(R"({"nickname":"林默","sex":"1","vip":"1","star":"3","tags":["简约"],"kindname":"简约",
             "goods_like_num":"3","goods_buy_num":"1"})");
    struct Case {
        const char* json;
        sys::Color nickname;
        const char* hobbies;
        const char* sign;
    };
    // No "sex" counts as a goddess; any value but 0 and 1 is blue with the hobbies line.
    for (const Case& c :
         {Case{R"({"nickname":"苏小暖","hobbies":"逛街","star":"1","goods_like_num":"0"})", kPink,
               "爱好：逛街", "constellation_1"},
          Case{R"({"nickname":"某人","sex":"2","hobbies":"","star":"13","goods_like_num":"-2"})",
               kBlue, "", ""},
          Case{R"({"nickname":"某人","sex":"0","tags":[],"goods_like_num":""})", kPink, "", ""}}) {
        // All cases go to the same row, so each one also starts with what the case before it left.
        // The like counts "0", "-2" and "" all have to end as no text.
        show(c.json);
        EXPECT_EQ(cell->nicknameLabel()->textColor(), c.nickname) << c.json;
        EXPECT_EQ(cell->hobLabel()->text(), c.hobbies) << c.json;
        EXPECT_EQ(signImage(), c.sign) << c.json;
        EXPECT_TRUE(cell->vipIV()->isHidden()) << c.json;
        EXPECT_EQ(tagBadges(), 0u) << c.json;
        EXPECT_EQ(cell->tagsView()->frame().height(), 0) << c.json;
        EXPECT_EQ(cell->favNumber()->text(), "") << c.json;
        EXPECT_FALSE(cell->favNumber()->attributedText()) << c.json;
        EXPECT_EQ(cell->buyerNumber()->text(), "") << c.json;
    }
    // A null item and an odd width make no difference to the height.
    EXPECT_EQ(PersonListCell::cellHeight(nullptr, 999), std::optional<double>(80));
}

}  // namespace
