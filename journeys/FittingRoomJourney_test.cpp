// A goddess opens her fitting-room tab, creates a room in the pop-up, gives it a picture from
// her album, adds goods to it from the catalogue, deletes one of them and opens her shop.
#include <gmock/gmock.h>

#include <algorithm>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::IsSupersetOf;

class FittingRoomJourney : public JourneyTest {
protected:
    // The row on screen that shows `text`; null when none.
    sys::ViewPtr rowShowing(const std::string& text) {
        for (const auto& row : person().visibleRows()) {
            if (std::ranges::count(person().textsIn(row), text) > 0) return row;
        }
        return nullptr;
    }
};

TEST_F(FittingRoomJourney, CreatesARoomGivesItAPictureFillsItAndOpensHerShop) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Her tab: her shop and collection above her seeded rooms.
    ASSERT_TRUE(me.tapImage("icon_dressroom"));
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.shows("新建的试衣间"); }));
    Person::keepScreen("tab");

    // On her first visit the creation pop-up comes down by itself.
    ASSERT_TRUE(me.waitForText("试衣间名称"));
    me.settle();
    Person::keepScreen("popup");
    ASSERT_TRUE(me.tapText("试衣间名称"));
    me.type("海边度假");
    ASSERT_TRUE(me.tapText("创建"));
    ASSERT_TRUE(waitForLogLine("fitting room 6 created"));
    ASSERT_TRUE(me.waitForText("海边度假"));
    me.settle();
    Person::keepScreen("created");

    // The new room has no picture yet: its place offers one from her album.
    ASSERT_TRUE(me.waitUntil([&] {
        const auto shown = rowShowing("海边度假");
        return shown && me.firstVisibleRow() == shown;
    })) << "her new room comes first";
    const auto room = rowShowing("海边度假");
    ASSERT_TRUE(me.tapImageIn(room, "placeholder_header_add"));
    ASSERT_TRUE(me.tapText("确定")) << "she agrees to upload a picture";
    ASSERT_TRUE(me.waitForScreenShowing("WSImagePicker", "照片")) << me.topScreenClass();
    me.settle();
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomListVC"));
    ASSERT_TRUE(waitForLogLine("fitting room 6 has a new picture"));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto uploaded = rowShowing("海边度假");
        return uploaded && me.picturesIn(uploaded, "placeholder_header_add") == 0;
    })) << "the room's picture never replaced the offer:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("picture");

    // Her new room: empty, it invites her to add goods.
    ASSERT_TRUE(me.tapText("海边度假"));
    ASSERT_TRUE(me.waitForScreen("DressRoomGoodsDisplayVC"));
    ASSERT_TRUE(me.waitForText("快来为他添件衣服吧"));
    me.settle();
    Person::keepScreen("empty-room");
    ASSERT_TRUE(me.tapText("快来为他添件衣服吧"));
    me.settle();
    ASSERT_TRUE(me.tapImage("button_add_circle"));
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomVC"));
    // Her picking hub: the whole catalogue, counted, over her rooms.
    ASSERT_TRUE(me.waitUntil([&] { return rowShowing("海边度假") != nullptr; }))
        << Person::screenDump();
    ASSERT_TRUE(me.waitForText("共有72件衣服"));
    EXPECT_TRUE(me.findText("drapolix")) << "the hub's title shows beside the back arrow";
    me.settle();
    Person::keepScreen("hub");
    ASSERT_TRUE(me.tapImage("btn_dr_sel"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsChooseVC", "收藏"));
    me.settle();
    Person::keepScreen("choose");
    ASSERT_TRUE(me.tapText("T恤"));
    ASSERT_TRUE(me.waitForText("共找到3件商品"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() >= 2; }));
    me.settle();
    ASSERT_TRUE(tickTheGoods("纯棉圆领白色T恤"));
    ASSERT_TRUE(tickTheGoods("灰色简约T恤"));
    ASSERT_TRUE(me.waitUntil([&] { return me.textOnTheLineOf("收藏", "2") != nullptr; }))
        << "the bar counts the goods ticked:\n"
        << Person::screenDump();
    Person::keepScreen("picked");
    ASSERT_TRUE(me.tapText("收藏"));
    ASSERT_TRUE(me.waitForScreenShowing("DressRoomGoodsDisplayVC", "海边度假の试衣间"));
    // Back in the room with goods, a first-time tip points at the share button.
    ASSERT_TRUE(me.tapImage("intro_dr_share"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 2; })) << Person::screenDump();
    me.settle();
    Person::keepScreen("filled");
    expectFirstRowBelowTheBar("her room's goods");
    EXPECT_THAT(me.textsShown(), IsSupersetOf({"纯棉圆领白色T恤", "灰色简约T恤"}));

    // In edit mode each goods offers its delete button.
    ASSERT_TRUE(me.tapImage("icon_edit"));
    ASSERT_TRUE(me.tapImageIn(me.firstVisibleRow(), "del_gray"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 1; })) << Person::screenDump();
    me.settle();
    Person::keepScreen("deleted");
    ASSERT_TRUE(me.tapImage("icon_edit_h"));

    // Back in the tab the room counts what is left in it.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomListVC"));
    ASSERT_TRUE(me.waitForText("1件"));
    me.settle();
    Person::keepScreen("tab-again");

    // Her shop: the goods she published as scenes, each with her word on it; two rows of two
    // fit on the screen.
    ASSERT_TRUE(me.tapText("我の男装店"));
    ASSERT_TRUE(me.waitForScreen("GoddessGoodsVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 4; })) << Person::screenDump();
    ASSERT_TRUE(me.waitUntil([&] {
        const auto picture = me.firstPicture();
        return picture && Person::distinctColours(Person::screenFrame(*picture)) > 1;
    })) << "the shop's pictures never showed:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("shop");
    expectFirstRowBelowTheBar("her shop");
    EXPECT_THAT(me.textsShown(), IsSupersetOf({"周末出街就靠它", "已售出3"}));
}

}  // namespace
}  // namespace journeys
