// A man opens a goddess's goods pick in their chat and buys one goods through the mall's trade
// kit; the order reaches the service, and his purchases show it.
#include <gmock/gmock.h>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::HasSubstr;

class GoodsBuyJourney : public JourneyTest {
protected:
    // From his fitting room, the avatar of the goddess who recommended a goods opens her page,
    // whose chat button opens their chat.
    void openTheChatOfAGoddessFromHisFittingRoom() {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("icon_dressroom"));
        ASSERT_TRUE(me.waitForScreen("MensCollectionListVC"));
        ASSERT_TRUE(me.waitForText("叶知秋"));
        me.settle();
        const sys::Rect name = Person::screenFrame(*me.findText("叶知秋"));
        me.tapAt({name.minX() - 18, name.midY()});  // her avatar, left of her name
        ASSERT_TRUE(me.waitForScreen("GoddessProfileVC"));
        expectTheProfileOf("叶知秋");
        ASSERT_TRUE(me.tapText("私人订制"));
        ASSERT_TRUE(me.tapText("发起"));
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        ASSERT_TRUE(me.waitForText("叶知秋")) << "her name is the chat's title";
        me.settle();
    }
};

TEST_F(GoodsBuyJourney, AManBuysAGoodsOfHerPickThroughTheTradeKit) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    openTheChatOfAGoddessFromHisFittingRoom();
    ASSERT_FALSE(HasFatalFailure());

    // She greets him, he asks for goods; her pick opens as the goods detail over its goods.
    ASSERT_TRUE(sayInTheChat("你好"));
    ASSERT_TRUE(me.waitForTextContaining("你好，我是叶知秋"));
    me.type("想要一件外套");
    me.pressReturn();
    ASSERT_TRUE(me.waitForTextContaining("帮你挑的3件"));
    me.settle();
    ASSERT_TRUE(me.tapTextContaining("帮你挑的3件"));
    ASSERT_TRUE(me.waitForScreen("GoodsDetailOfChatVC"));
    ASSERT_TRUE(me.waitForText("NO.1"));
    me.settle();
    ASSERT_TRUE(me.tapImage("intro_fav_01"));
    me.settle();
    Person::keepScreen("buy-pick");

    // The buy button shows the goods in the trade kit, which asks before it buys.
    ASSERT_TRUE(me.tapText("去购买"));
    ASSERT_TRUE(me.waitForText("用演示账号购买这件商品？"));
    me.settle();
    Person::keepScreen("buy-confirm");
    ASSERT_TRUE(me.tapText("确认"));

    // The kit reports the paid order: he is told, and the order reaches the service, credited
    // to the goddess who picked the goods.
    ASSERT_TRUE(me.waitForText("购买成功"));
    Person::keepScreen("buy-done");
    ASSERT_TRUE(waitForLogLine("purchase reported by user 1001"));
    const std::string report = *services().logLine("purchase reported by user 1001");
    EXPECT_THAT(report, HasSubstr(R"("tb_oid":"DEMO)"));
    EXPECT_THAT(report, HasSubstr(R"("error_oid":"")"));
    EXPECT_THAT(report, HasSubstr(R"("uid":"2002")"));
    EXPECT_THAT(report, HasSubstr(R"("type":"2")")) << "bought from a pick in a chat";
    EXPECT_TRUE(me.waitUntil([&] { return !me.shows("购买成功"); })) << "the toast goes";
    EXPECT_TRUE(me.shows("NO.1")) << "he stays on the goods he bought";
    EXPECT_THAT(report, HasSubstr(R"("gid":"30001")")) << "her first pick";

    // Back home (he leaves her pick without liking any), his side panel counts the purchase,
    // and his purchases show it first.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForText("不看下就走，女神会很失望哦!"));
    me.settle();
    ASSERT_TRUE(me.tapText("返回"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "叶知秋"));
    me.settle();
    // Her profile, then his fitting room.
    for (const auto& [screen, shown] : {std::pair{"GoddessProfileVC", "私人订制"},
                                        std::pair{"MensCollectionListVC", "我的试衣间"}}) {
        ASSERT_TRUE(me.tapBack());
        ASSERT_TRUE(me.waitForScreenShowing(screen, shown));
        me.settle();
    }
    ASSERT_TRUE(me.tapImage("icon_home"));
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    ASSERT_TRUE(me.waitForText("(4)\n购买记录")) << "three seeded purchases and this one";
    me.settle();
    ASSERT_TRUE(me.tapText("(4)\n购买记录"));
    ASSERT_TRUE(me.waitForScreen("GoodsOfBuyListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 4; }));
    me.settle();
    Person::keepScreen("buy-purchases");
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), ::testing::Contains("纯棉圆领白色T恤"))
        << "the goods he just bought, newest first";
}

}  // namespace
}  // namespace journeys
