// A goods editor (the seeded goddess 沈曼) moves a goods up the catalogue from its long-press
// menu, then buys a goods that has no mall id on its purchase page.
#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class GoodsEditorJourney : public JourneyTest {};

TEST_F(GoodsEditorJourney, AnEditorMovesAGoodsUpAndBuysAnotherOnItsPurchasePage) {
    arriveHomeAsGoddess("13900000003");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Her publish pop-up's single goods opens the picking hub, whose catalogue she searches.
    ASSERT_TRUE(me.tapImage("button_add"));
    me.settle();
    ASSERT_TRUE(me.tapText("发布单品"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
    me.settle();
    ASSERT_TRUE(me.tapImage("btn_dr_sel"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsChooseVC", "T恤"));
    ASSERT_TRUE(me.tapText("回到全部"));  // the categories close; the search button shows
    me.settle();
    ASSERT_TRUE(me.tapImage("icon_search_50"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsSearchVC", "搜索"));
    me.settle();
    me.type("复古手表");
    me.pressReturn();
    ASSERT_TRUE(me.waitForText("“复古手表”的搜索结果"));
    ASSERT_TRUE(me.waitForText("黑色复古手表"));
    me.settle();

    // A long press on a goods' picture brings the editor's menu.
    const sys::Rect title = Person::screenFrame(*me.findText("黑色复古手表"));
    const sys::Point picture{title.midX(), title.minY() - 90};
    me.press(picture);
    me.wait(1);  // she holds her finger there
    me.release(picture);
    ASSERT_TRUE(me.waitForText("上调权重"));
    me.settle();
    Person::keepScreen("editor-menu");
    ASSERT_TRUE(me.tapText("上调权重"));
    ASSERT_TRUE(waitForLogLine("GET /api/operation/goods -> 200"));
    ASSERT_TRUE(me.waitForText("已提交，稍后生效"));

    // A tap on the picture opens the goods; it has no mall id, so "去购买" opens its purchase
    // page, which reports her visit.
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("已提交，稍后生效"); })) << "the toast goes";
    me.tapAt(picture);
    ASSERT_TRUE(me.waitForScreen("GoodsDetailVC"));
    ASSERT_TRUE(me.waitForText("积分：15"));
    me.settle();
    Person::keepScreen("editor-goods");
    ASSERT_TRUE(me.tapText("去购买"));
    ASSERT_TRUE(me.waitForScreenShowing("ClothingWebVC", "关闭"));
    ASSERT_TRUE(waitForLogLine("GET /api/counts/taobao -> 200"));
    me.settle();
    Person::keepScreen("purchase-page");
}

}  // namespace
}  // namespace journeys
