// A goddess picking goods for one of her fitting rooms narrows the catalogue by category and
// by the filter panel (attributes, price range, brand); the panel counts the matching goods
// after each change and its confirm reloads the list.
#include <gmock/gmock.h>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::Contains;

class GoodsFilterJourney : public JourneyTest {
protected:
    // From her fitting-room tab through a room's add button and her picking hub to the
    // catalogue, whose category chooser opens by itself.
    void openTheCatalogueFromARoom() {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("icon_dressroom"));
        ASSERT_TRUE(me.waitForScreen("GoddessDressRoomListVC"));
        // The first visit's creation pop-up comes down by itself; the cross closes it.
        ASSERT_TRUE(me.waitForText("试衣间名称"));
        me.settle();
        ASSERT_TRUE(me.tapImage("button_add"));
        ASSERT_TRUE(me.waitUntil([&] { return !me.shows("试衣间名称"); }));
        ASSERT_TRUE(me.tapText("周末运动"));
        ASSERT_TRUE(me.waitForScreenShowing("DressRoomGoodsDisplayVC", "周末运动の试衣间"));
        ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
        me.settle();
        ASSERT_TRUE(me.tapImage("button_add_circle"));
        ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
        me.settle();
        ASSERT_TRUE(me.tapImage("btn_dr_sel"));
        ASSERT_TRUE(me.waitForScreen("GoodsChooseVC"));
        ASSERT_TRUE(me.waitForText("回到全部"));
        me.settle();
    }
};

TEST_F(GoodsFilterJourney, NarrowsGoodsByCategoryAndTheFilterPanel) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    openTheCatalogueFromARoom();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    // The category: T恤, three goods.
    ASSERT_TRUE(me.waitForText("T恤"));
    Person::keepScreen("chooser");
    ASSERT_TRUE(me.tapText("T恤"));
    ASSERT_TRUE(me.waitForText("共找到3件商品"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 3; }));
    me.settle();

    // The panel offers that category's options and counts its goods.
    ASSERT_TRUE(me.tapImage("text_filter"));
    ASSERT_TRUE(me.waitForText("有3件商品"));
    me.settle();
    // The first two brands have logos, which take their names' place once they arrive; the
    // third has none and keeps its name.
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("素简") && !me.shows("潮汐"); }))
        << "the brands' logos never arrived:\n"
        << Person::screenDump();
    const auto named = me.rowShowing("归途");
    ASSERT_TRUE(named);
    const double brandRowTop = Person::screenFrame(*named).minY();
    std::vector<sys::ViewPtr> brands;
    for (const auto& tile : me.visibleRows()) {
        if (Person::screenFrame(*tile).minY() == brandRowTop) brands.push_back(tile);
    }
    ASSERT_EQ(brands.size(), 3u);
    EXPECT_GT(Person::distinctColours(Person::screenFrame(*brands[0])), 3) << "a logo is drawn";
    Person::keepScreen("panel");
    // An attribute, then two brands: the count follows each.
    ASSERT_TRUE(me.tapText("修身"));
    ASSERT_TRUE(me.waitForText("有2件商品"));
    ASSERT_TRUE(me.tap(brands[0]));
    ASSERT_TRUE(me.waitForText("有1件商品"));
    ASSERT_TRUE(me.tap(brands[1]));
    ASSERT_TRUE(me.waitForText("有2件商品"));
    // The price range: the lower thumb, just under "价格：", moves right past the cheaper one.
    const auto price = me.findText("价格：");
    ASSERT_TRUE(price);
    const sys::Rect caption = Person::screenFrame(*price);
    const sys::Point thumb{caption.minX() + 15, caption.maxY() + 15};
    me.drag(thumb, {thumb.x + 17, thumb.y});
    ASSERT_TRUE(me.waitForText("有1件商品"));
    const auto range = me.findTextContaining("~ ￥2000");
    ASSERT_TRUE(range) << Person::screenDump();
    const std::string shown = me.textsIn(range).front();
    const int lower = std::stoi(shown.substr(shown.find("￥") + std::string("￥").size()));
    EXPECT_GT(lower, 79) << shown;
    EXPECT_LE(lower, 259) << shown;
    me.settle();
    Person::keepScreen("narrowed");

    // Confirmed, the list holds what the panel counted.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("有1件商品"); })) << "the panel slides away";
    ASSERT_TRUE(me.waitForText("共找到1件商品"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 1; })) << Person::screenDump();
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), Contains("灰色简约T恤"));
    me.settle();
    Person::keepScreen("confirmed");
}

}  // namespace
}  // namespace journeys
