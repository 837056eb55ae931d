// A goddess in a chat with a seeded man: her tools panel asks him for his photos and sends him
// a pick.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class GoddessPickJourney : public JourneyTest {
protected:
    // She signs in, wins the latest summons with auto-grab and opens the chat with that man
    // (陈川) from her call list.
    void openTheChatOfHerSummons() {
        arriveHomeAsGoddess("13900000001");
        ASSERT_FALSE(HasFatalFailure());
        Person& me = person();
        ASSERT_TRUE(me.tapImage("icon_manager_bg"));
        ASSERT_TRUE(me.waitForScreenShowing("GoddessActionVC", "自动抢单"));
        me.settle();
        ASSERT_TRUE(me.tapImage("btn_grab_on"));
        ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_grab_off") != nullptr; }));
        ASSERT_TRUE(me.tapText("我的抢单记录  〉"));
        me.settle();
        ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
        ASSERT_TRUE(me.tapFirstRow());
        ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "陈川"));
        me.settle();
    }

    // The tools button of the chat's navigation bar slides her panel in.
    void openHerTools() {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("btn_sel_clothing"));
        me.settle();
        ASSERT_TRUE(me.waitForText("帮他挑衣服"));
    }

    // From her tools, the picking hub and its catalogue of the goods to pick from.
    void openTheCatalogueFromHerTools() {
        Person& me = person();
        openHerTools();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(me.tapText("帮他挑衣服"));
        ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
        me.settle();
        ASSERT_TRUE(me.tapImage("btn_dr_sel"));
        ASSERT_TRUE(me.waitForScreenShowing("GoodsChooseVC", "推荐给他"));
    }
};

TEST_F(GoddessPickJourney, HerToolsPanelAsksForHisPhotosAndSendsAPick) {
    openTheChatOfHerSummons();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    openHerTools();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(me.waitForText("陈川")) << "his name heads the panel";
    ASSERT_TRUE(me.waitForText("上传个人照片"));
    EXPECT_TRUE(me.findTextInRowShowing("想买什么衣服", "问问"));
    EXPECT_FALSE(me.findTextInRowShowing("身高体重和价位", "问问")) << "his size is filled in";
    Person::keepScreen("goddess-tools-tab");

    // The album: suggested tags to give him; the statistics: his purchases and fitting room.
    ASSERT_TRUE(me.tapText("相册"));
    ASSERT_TRUE(me.waitForText("高冷"));
    const auto field = me.findText("给他打标签");
    ASSERT_TRUE(field);
    const sys::Rect fieldAt = Person::screenFrame(*field);
    const sys::Rect pictures{fieldAt.x() - 10, fieldAt.y() - 245, fieldAt.width() + 20, 240};
    EXPECT_TRUE(me.waitUntil([&] { return Person::distinctColours(pictures) > 3; }))
        << "his picture shows in the album";
    // A chip gives him that tag word.
    ASSERT_TRUE(me.tapText("高冷"));
    EXPECT_TRUE(me.waitForText("添加成功"));
    EXPECT_TRUE(waitForLogLine("user 2001 tagged user 1003: 高冷"));
    Person::keepScreen("goddess-album-tab");
    ASSERT_TRUE(me.tapText("统计"));
    ASSERT_TRUE(me.waitForText("(1)\n购买记录"));
    EXPECT_TRUE(me.waitForTextContaining(")\n他的试衣间"));
    Person::keepScreen("goddess-statistics-tab");
    ASSERT_TRUE(me.tapText("工具"));
    me.settle();

    // A tap on his photo row sends the request into the chat; the panel slides away.
    ASSERT_TRUE(me.tapText("上传个人照片"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("ActionPhoto") != nullptr; }))
        << "the photo request shows in the chat:\n"
        << Person::screenDump();
    me.settle();
    EXPECT_FALSE(me.findText("帮他挑衣服")) << "the panel went away";

    // The pick: the panel opens the picking hub, its catalogue the goods to pick from.
    openHerTools();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapText("帮他挑衣服"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
    me.settle();
    EXPECT_FALSE(me.findText("帮他挑衣服")) << "the panel does not cover the hub";
    ASSERT_TRUE(me.tapImage("btn_dr_sel"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsChooseVC", "推荐给他"));
    // The catalogue opens on its categories; T恤 lists those goods.
    ASSERT_TRUE(me.tapText("T恤"));
    ASSERT_TRUE(tickTheGoods("纯棉圆领白色T恤"));
    ASSERT_TRUE(tickTheGoods("灰色简约T恤"));
    ASSERT_TRUE(me.tapText("推荐给他"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("看看我帮你挑的2件衣服"));
    me.settle();
    EXPECT_FALSE(me.findText("帮他挑衣服")) << "the panel stays away after the pick";
    Person::keepScreen("goddess-pick-sent");
}

TEST_F(GoddessPickJourney, SheSearchesTheGoodsPicksThreeReviewsThemAndSendsThePick) {
    openTheChatOfHerSummons();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    openTheCatalogueFromHerTools();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapText("回到全部"));
    me.settle();
    ASSERT_TRUE(me.tapImage("icon_search_50"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsSearchVC", "搜索"));
    me.settle();
    me.type("衬衫");
    ASSERT_TRUE(me.waitForText("白色休闲衬衫")) << "the titles holding the word are suggested";
    me.pressReturn();
    ASSERT_TRUE(me.waitForText("“衬衫”的搜索结果"));
    ASSERT_TRUE(tickTheGoods("牛津纺长袖衬衫"));
    ASSERT_TRUE(tickTheGoods("白色休闲衬衫"));
    me.drag({160, 450}, {160, 150});
    me.settle();
    ASSERT_TRUE(tickTheGoods("黑色简约衬衫"));
    me.settle();
    EXPECT_TRUE(me.textBeside("查看", "3")) << "the bar counts three picks:\n"
                                            << Person::screenDump();
    Person::keepScreen("goddess-search-picked");

    // The review lists the three; its button sends them into the chat.
    ASSERT_TRUE(me.tapText("查看"));
    ASSERT_TRUE(me.waitForScreen("GoodsShoppingCartVC"));
    me.settle();
    for (const char* title : {"牛津纺长袖衬衫", "白色休闲衬衫"}) {
        EXPECT_TRUE(me.waitForText(title)) << "the review lists " << title;
    }
    // The third lies below the first two: she pushes the list up to it.
    me.dragAndHold({160, 450}, {160, 200}, 0.5);
    me.settle();
    EXPECT_TRUE(me.waitForText("黑色简约衬衫")) << "the review lists the third";
    Person::keepScreen("goddess-cart-review");
    // A goods' picture (above its title) opens that goods on its own; back, the review is as
    // she left it.
    const auto third = me.findText("黑色简约衬衫");
    ASSERT_TRUE(third);
    const sys::Rect title = Person::screenFrame(*third);
    me.tapAt({title.midX(), title.minY() - 90});
    ASSERT_TRUE(me.waitForScreen("GoodsDetailVC"));
    ASSERT_TRUE(me.waitForText("黑色简约衬衫"));
    ASSERT_TRUE(me.waitForText("积分：7"));
    me.settle();
    Person::keepScreen("goddess-cart-review-goods");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("GoodsShoppingCartVC"));
    me.settle();
    EXPECT_TRUE(me.textOnTheLineOf("推荐给他", "3")) << "still three picks:\n"
                                                     << Person::screenDump();
    ASSERT_TRUE(me.tapText("推荐给他"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("看看我帮你挑的3件衣服"));
    me.settle();
    Person::keepScreen("goddess-search-pick-sent");
}

// A goddess opens the chat with her fan 林默, looks at the picking hub, asks him again for his
// photos and his style and opens his answers, read-only.
TEST_F(GoddessPickJourney, SheAsksForHisPhotosAndStyleAndSeesThemReadOnly) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    openTheChatWithHerFan("林默");
    ASSERT_FALSE(HasFatalFailure());

    openHerTools();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapText("帮他挑衣服"));
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomVC"));
    ASSERT_TRUE(me.waitForText("从试衣间选择："));
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    me.settle();
    Person::keepScreen("goddess-picking-hub");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "林默"));
    me.settle();

    // Back in the chat her panel shows again; he has filled both in, so she is asked first.
    for (const char* tool : {"上传个人照片", "喜欢的穿衣风格"}) {
        if (!me.findText(tool)) {
            openHerTools();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(me.tapText(tool));
        ASSERT_TRUE(me.waitForTextContaining("，再问问他？"));
        ASSERT_TRUE(me.tapText("问问"));
        me.settle();
    }
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("ActionStyle") != nullptr; }));
    ASSERT_TRUE(me.findImage("ActionPhoto"));
    Person::keepScreen("goddess-asked-photos-and-style");

    // Her own request cards open his answers, read-only.
    ASSERT_TRUE(me.tapImage("ActionPhoto"));
    ASSERT_TRUE(me.waitForText("他的个人照片"));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto photo = me.firstPicture();
        return photo && Person::distinctColours(Person::screenFrame(*photo)) > 3;
    })) << "his photos show";
    me.settle();
    EXPECT_FALSE(me.findText("编辑")) << "she cannot change them";
    EXPECT_FALSE(me.findImage("private_addPhoto"));
    Person::keepScreen("goddess-his-photos");
    ASSERT_TRUE(me.tapText("关闭"));
    me.settle();
    ASSERT_TRUE(me.tapImage("ActionStyle"));
    ASSERT_TRUE(me.waitForText("他喜欢的风格"));
    ASSERT_TRUE(me.waitUntil([&] { return me.rowShowing("简约") != nullptr; }));
    me.settle();
    EXPECT_TRUE(me.findImageIn(me.rowShowing("简约"), "PairCheckMark")) << "his style is marked";
    EXPECT_FALSE(me.findText("确定")) << "she cannot change it";
    Person::keepScreen("goddess-his-style");
    ASSERT_TRUE(me.tapText("关闭"));
    me.settle();
    EXPECT_FALSE(me.shows("他喜欢的风格"));
}

// The man 林默 summons with a clothing label, chats with the goddess he picks and fills his
// sizes in with the sliders from the chat's strip.
TEST_F(GoddessPickJourney, TheManFillsHisSizesWithTheSlidersAndSaves) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(me.tapTextBeside("体型：", "修改"));
    ASSERT_TRUE(me.waitForText("您的三围"));
    ASSERT_TRUE(me.waitUntil([&] { return me.textOnTheLineOf("身高", "180") != nullptr; }))
        << "his height as the service has it:\n"
        << Person::screenDump();
    me.settle();
    ASSERT_TRUE(me.dragSliderBeside("身高", -20));
    ASSERT_TRUE(me.dragSliderBeside("出生年份", -100));
    me.settle();
    EXPECT_TRUE(me.textOnTheLineOf("身高", "171")) << Person::screenDump();
    // The year he was born in, as the slider shows it now: earlier than the service's 1998.
    const auto shown = me.textsShown();
    const auto year = std::ranges::find_if(shown, [](const std::string& text) {
        return text.size() == 4 && std::ranges::all_of(text, ::isdigit) && text > "1970" &&
               text < "1998";
    });
    ASSERT_NE(year, shown.end()) << "the birth-year slider moved back";
    const std::string birthYear = *year;
    Person::keepScreen("man-sizes");
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(waitForLogLine("size of user 1001 saved"));
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("您的三围"); })) << "the panel closes";
    // His answer goes into the chat and the strip shows what was saved.
    EXPECT_TRUE(me.waitForText("我是" + birthYear + "年的 身高171cm 体重72kg。"));
    EXPECT_TRUE(me.waitForText("体型：171cm 72kg"));
    me.settle();
    Person::keepScreen("man-sizes-saved");
}

// A goddess narrows the catalogue by a category and by the filter panel; the count follows
// each change and her confirmation reloads the list.
TEST_F(GoddessPickJourney, SheNarrowsTheGoodsByCategoryAndFilter) {
    openTheChatOfHerSummons();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    openTheCatalogueFromHerTools();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapText("衬衫"));
    ASSERT_TRUE(me.waitForText("共找到3件商品")) << "the category narrows the catalogue";
    me.settle();
    ASSERT_TRUE(me.tapImage("text_filter"));
    ASSERT_TRUE(me.waitForText("颜色"));
    ASSERT_TRUE(me.waitForText("有3件商品"));
    me.settle();
    Person::keepScreen("goddess-filter");

    // An attribute and a brand: the count follows each choice; 确定 reloads the list.
    ASSERT_TRUE(me.tapText("白色"));
    ASSERT_TRUE(me.waitForText("有2件商品"));
    ASSERT_TRUE(me.tapText("白杨"));
    ASSERT_TRUE(me.waitForText("有1件商品"));
    Person::keepScreen("goddess-filter-chosen");
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForText("共找到1件商品"));
    me.settle();
    EXPECT_TRUE(me.findText("牛津纺长袖衬衫"));
    EXPECT_FALSE(me.findText("白色休闲衬衫"));
    Person::keepScreen("goddess-filtered-list");

    // The price range: no goods under ¥200, so 确定 refuses; 重置 counts them all again.
    ASSERT_TRUE(me.tapImage("text_filter"));
    ASSERT_TRUE(me.waitForText("有1件商品"));
    me.settle();
    ASSERT_TRUE(me.dragRangeSliderThumb(Person::Thumb::Upper, -185));
    ASSERT_TRUE(me.waitForText("有0件商品"));
    me.settle();
    EXPECT_TRUE(me.findTextContaining("￥0 ~ ￥1")) << "the upper price under ¥200";
    Person::keepScreen("goddess-filter-price");
    ASSERT_TRUE(me.tapText("确定"));
    EXPECT_TRUE(me.waitForText("共有0件商品，请重新选择")) << "nothing to list";
    EXPECT_TRUE(me.findText("重置")) << "the panel stays";
    ASSERT_TRUE(me.tapText("重置"));
    ASSERT_TRUE(me.waitForText("有3件商品"));
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForText("共找到3件商品"));
    me.settle();
    EXPECT_TRUE(me.findText("白色休闲衬衫"));
}

}  // namespace
}  // namespace journeys
