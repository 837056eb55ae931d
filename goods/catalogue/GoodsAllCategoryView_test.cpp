/*
 * Checks how category models fill their sub-lists, then drives a real picker through its grid and
 * tab control. The fixture builds a 320 by 320 picker with two hot entries and two first-level
 * categories, and a recording delegate collects the tids that are reported. Taps and tab changes
 * are simulated on the controls themselves, so the tests cover the path from control to picker to
 * delegate.
 */
#include "goods/catalogue/GoodsAllCategoryView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCategoryCell.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/foundation/Json.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/SegmentedControl.h"
#include "testing/SandboxTest.h"
#include "ui/BaseModel.h"

namespace {

// Records the tids in the order they arrive, so repeated picks show up as repeated entries.
struct Picks : GoodsAllCategoryViewDelegate {
    std::vector<std::string> tids;
    void goodsAllCategoryViewSelectedItem(
        const std::shared_ptr<GoodsCategory_second>& item) override {
        tids.push_back(item->tid());
    }
};

sys::Value json(const char* text) {
    // The result is dereferenced without a check, so the text passed in has to be valid JSON.
    return *sys::Json::decode(text);
}

// Builds a list of distinct entries: children(3) gives the tids 100, 101 and 102 with the names
// c0, c1 and c2.
sys::Value children(int count) {
    sys::Value list = sys::Value::array();
    for (int i = 0; i < count; ++i) {
        list.asArray()->push_back(sys::Value::dictionary(
            {{"tid", std::to_string(100 + i)}, {"name", "c" + std::to_string(i)}}));
    }
    return list;
}

TEST(GoodsCategoryTest, SubListsAreFilledWithBlankEntriesToSixteen) {
    struct Case {
        const char* what;
        sys::Value subList;
        std::size_t entries;
        std::size_t named;
    };
    // Short lists are padded to sixteen entries and longer ones are left alone, so twenty stays
    // twenty. An empty list or a text yields nothing to pad. The last case holds no usable
    // category, yet its list is not empty, so it gives sixteen blanks.
    const Case cases[] = {
        {"three", children(3), 16, 3},
        {"twenty", children(20), 20, 20},
        {"empty", sys::Value::array(), 0, 0},
        {"a text", "101", 0, 0},
        {"no objects", json(R"([1, "x", {}])"), 16, 0},
    };
    for (const Case& c : cases) {
        // The tid is given as a number here, and the model is expected to hand it back as the text
        // "1".
        const auto first = BaseModel::modelWithDictionary<GoodsCategory_first>(
            sys::Dictionary{{"tid", 1}, {"name", "上衣"}, {"photo", "p"}, {"sub_list", c.subList}});
        EXPECT_EQ(first->tid(), "1") << c.what;
        EXPECT_EQ(first->categoryArray().size(), c.entries) << c.what;
        std::size_t named = 0;
        // Padding entries have an empty tid, so counting the others gives the number of real ones.
        for (const auto& entry : first->categoryArray()) named += !entry->tid().empty();
        EXPECT_EQ(named, c.named) << c.what;
    }
    EXPECT_TRUE(BaseModel::converToModelArray<GoodsCategory_second>(sys::Value()).empty());
}

class GoodsAllCategoryViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        picker = sys::View::make<GoodsAllCategoryView>(sys::Rect{0, 0, 320, 320});
        picker->setDelegate(picks);
        // The first category has one child and the second has no sub_list at all, which gives the
        // tests both a padded section and an empty one.
        const sys::Value tree =
            json(R"([{"tid":"1","name":"上衣","sub_list":[{"tid":"101","name":"T恤"}]},
                                        {"tid":"2","name":"外套"}])");
        picker->refreshViewWithHotArray(
            BaseModel::converToModelArray<GoodsCategory_second>(
                json(R"([{"tid":"102","name":"衬衫"},{"tid":"","name":"无"}])")),
            BaseModel::converToModelArray<GoodsCategory_first>(tree), "");
        loop().runUntilIdle();
    }
    const std::shared_ptr<sys::CollectionView>& grid() const { return picker->collectionView(); }

    std::shared_ptr<GoodsAllCategoryView> picker;
    // The picker holds its delegate weakly, so the fixture has to own the recorder for as long as
    // picks are expected.
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

TEST_F(GoodsAllCategoryViewTest, APickWithATidReachesTheDelegateAndBlanksAreIgnored) {
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 2);
    EXPECT_EQ(grid()->numberOfItemsInSection(1), 16) << "one child and fifteen blanks";
    // forItem takes the item first and the section second.
    grid()->selectItem(sys::IndexPath::forItem(1, 0));  // a hot entry without tid
    grid()->selectItem(sys::IndexPath::forItem(5, 1));  // a blank
    EXPECT_TRUE(picks->tids.empty());
    grid()->selectItem(sys::IndexPath::forItem(0, 1));
    grid()->selectItem(sys::IndexPath::forItem(0, 0));
    // Picking the chosen category again is reported again, hence "102" twice below.
    grid()->selectItem(sys::IndexPath::forItem(0, 0));
    EXPECT_EQ(picks->tids, (std::vector<std::string>{"101", "102", "102"}));
    EXPECT_EQ(picker->selTid(), "102");
}

TEST_F(GoodsAllCategoryViewTest, ATabOpensItsCategoriesOnePickerHeightDown) {
    const auto tabs = picker->segmentControl();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->numberOfSegments(), 2u);
    EXPECT_EQ(tabs->titleForSegmentAtIndex(1), "外套");
    tabs->setSelectedSegmentIndex(1);
    // The action is sent by hand so that the picker's handler runs for the new index.
    tabs->sendActions(sys::ControlEvent::ValueChanged);
    // The scroll is animated, so the clock has to move on before the offset is read.
    clock().advance(1);
    EXPECT_EQ(picker->selFirst(), picker->clothingArray()[1]);
    EXPECT_EQ(grid()->numberOfItemsInSection(1), 0) << "a category without children";
    // The content is shorter than the offset: one hot row of 96, a band of 32 and tabs of 30 make
    // 158 points, and the offset is still expected to be 320.
    EXPECT_EQ(grid()->contentOffset().y, 320) << "one picker height, whatever the content";
}

TEST_F(GoodsAllCategoryViewTest, CheckMarksFollowTheChosenTidAndNoChoiceMarksNothing) {
    picker->setIsShowSelStatus(true);
    // The hot entry shares tid 101 with the first tab's child, so a single choice should mark a
    // cell in each section.
    picker->refreshViewWithHotArray(BaseModel::converToModelArray<GoodsCategory_second>(
                                        json(R"([{"tid":"101","name":"T恤"}])")),
                                    picker->clothingArray(), "");
    const auto marked = [&](std::int64_t section, std::int64_t item) {
        const auto cell = std::dynamic_pointer_cast<GoodsCategoryCell>(
            grid()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, section)));
        // A position without a cell counts as unmarked.
        return cell && !cell->selIV()->isHidden();
    };
    for (std::int64_t item = 0; item < 16; ++item) {
        EXPECT_FALSE(marked(1, item)) << "blank entries are no choice, item " << item;
    }
    EXPECT_FALSE(marked(0, 0));
    grid()->selectItem(sys::IndexPath::forItem(0, 1));
    EXPECT_TRUE(marked(0, 0)) << "the hot entry of the same category";
    EXPECT_TRUE(marked(1, 0));
    EXPECT_FALSE(marked(1, 1));
}

}  // namespace
