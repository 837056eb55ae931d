// A man swipes through goods a goddess recommended, likes one, sees the service refuse another
// and asks her for advice on what he liked; in their chat he reviews her pick, likes a
// similar goods and answers her. A goddess opens one goods of her collection and uncollects it.
#include <algorithm>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class GoodsDetailJourney : public JourneyTest {
protected:
    // Swipes the goods picture to the left (next) or right (previous).
    // Whether the liked basket in the bar counts `count` on its red dot.
    bool basketCounts(const std::string& count) {
        const auto counted = person().textsOver("circle_red");
        return std::ranges::find(counted, count) != counted.end();
    }
    void swipePicture(Person& me, bool toTheLeft) {
        const auto price = me.highestShownContaining("￥");
        ASSERT_TRUE(price);
        const sys::Rect below = Person::screenFrame(*price);
        // The picture lies above the price line.
        const double y = below.minY() - 120;
        const sys::Point right{280, y}, left{40, y};
        me.drag(toTheLeft ? right : left, toTheLeft ? left : right);
        me.settle();
    }
};

TEST_F(GoodsDetailJourney, AManLikesGoodsAsksAGoddessAndReviewsHerPick) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    Person::keepScreen("men-home");

    // A goods he bought opens the goods detail of its goddess; he swipes forth and back.
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    me.settle();
    ASSERT_TRUE(me.tapTextContaining("购买记录"));
    ASSERT_TRUE(me.waitForScreen("GoodsOfBuyListVC"));
    ASSERT_TRUE(me.waitForText("直筒水洗牛仔裤"));
    me.settle();
    // The one he bought first lies below the fold: he pushes the list up to it.
    me.drag({160, 450}, {160, 250});
    ASSERT_TRUE(me.waitForText("纯棉圆领白色T恤"));
    me.settle();
    Person::keepScreen("goods-bought");
    ASSERT_TRUE(me.tapText("纯棉圆领白色T恤"));
    ASSERT_TRUE(me.waitForScreen("GoodsDetailOfGoodsVC"));
    ASSERT_TRUE(me.waitForText("NO.1"));
    me.settle();
    Person::keepScreen("goods-detail");
    // The first time a tip shows how to browse; a tap puts it away.
    ASSERT_TRUE(me.tapImage("intro_fav_01"));
    me.settle();
    EXPECT_TRUE(basketCounts("1")) << "the goods he liked before is in his basket:\n"
                                   << Person::screenDump();
    swipePicture(me, true);
    ASSERT_TRUE(me.waitForText("NO.2"));

    // The service refuses his like of this one: he is told, and it is not shown as liked.
    ASSERT_TRUE(me.tapImage("btn_unfav_pink"));
    ASSERT_TRUE(me.waitForText("请求失败，请重试"));
    me.settle();
    EXPECT_TRUE(me.findImage("btn_unfav_pink"));
    EXPECT_TRUE(me.shows("NO.2"));
    EXPECT_TRUE(basketCounts("1")) << "the basket still holds one goods";

    // The next one he likes: the basket counts it, and there is no further goods.
    swipePicture(me, true);
    ASSERT_TRUE(me.waitForText("NO.3"));
    ASSERT_TRUE(me.tapImage("btn_unfav_pink"));
    ASSERT_TRUE(me.waitForText("到最后咯！"));
    ASSERT_TRUE(me.waitUntil([&] { return basketCounts("2"); })) << Person::screenDump();
    me.settle();
    EXPECT_TRUE(me.findImage("btn_fav_pink"));
    swipePicture(me, false);
    ASSERT_TRUE(me.waitForText("NO.2"));

    // He asks the goddess who recommended them about what he liked; her chat opens with it.
    ASSERT_TRUE(me.tapImage("icon_hanger_black"));
    ASSERT_TRUE(me.waitForText("我喜欢的"));
    me.settle();
    Person::keepScreen("goods-liked-panel");
    ASSERT_TRUE(me.tapText("求女神建议"));
    ASSERT_TRUE(me.waitForText("求助作者"));
    me.settle();
    Person::keepScreen("goods-advice-sheet");
    ASSERT_TRUE(me.tapText("求助作者"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("我喜欢这2件,帮我选一下吧"));
    // 苏小暖 recommended the goods he bought first: hers is the chat.
    ASSERT_TRUE(me.waitForTextContaining("你好，我是苏小暖"));

    // He asks for more; her pick opens as the goods detail over her goods.
    ASSERT_TRUE(sayInTheChat("帮我挑几件通勤的"));
    ASSERT_TRUE(me.waitForTextContaining("帮你挑的3件"));
    ASSERT_TRUE(me.tapTextContaining("帮你挑的3件"));
    ASSERT_TRUE(me.waitForScreen("GoodsDetailOfChatVC"));
    ASSERT_TRUE(me.waitForText("NO.1"));
    me.settle();
    Person::keepScreen("goods-detail-pick");
    ASSERT_TRUE(me.tapImage("intro_fav_01"));
    me.settle();
    ASSERT_TRUE(me.tapImage("btn_unfav_pink"));
    ASSERT_TRUE(me.waitForText("NO.2"));
    me.settle();

    // Similar goods: he likes one there, into the same basket.
    ASSERT_TRUE(me.tapText("找相似"));
    ASSERT_TRUE(me.waitForScreen("GoodsSimilarListVC"));
    ASSERT_TRUE(me.waitForText("喜欢"));
    me.settle();
    Person::keepScreen("goods-similar");
    // A goods picture opens its picture-and-text page; a tap closes it.
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForTextContaining("面料舒适"));
    me.settle();
    Person::keepScreen("goods-picture-and-text");
    ASSERT_TRUE(me.tapTextContaining("面料舒适"));
    me.settle();
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("面料舒适，版型合身，女神搭配师推荐。"); }));
    ASSERT_TRUE(me.tapText("喜欢"));
    ASSERT_TRUE(me.waitUntil([&] { return basketCounts("2"); })) << Person::screenDump();
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("GoodsDetailOfChatVC", "NO.2"));
    me.settle();

    // "确定" answers her with the goods he liked.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    EXPECT_TRUE(me.waitForText("我选完了，喜欢其中的2件"));
}

TEST_F(GoodsDetailJourney, AGoddessUncollectsAGoodsFromItsSingleDetail) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    ASSERT_TRUE(me.tapAnyImage({"icon_dressroom", "icon_dressroom_h"}));
    ASSERT_TRUE(me.waitForText("我の收藏"));
    me.settle();

    // Her collection: a goods opens as the single goods detail, where she uncollects it.
    ASSERT_TRUE(me.tapText("我の收藏"));
    ASSERT_TRUE(me.waitForScreen("GoddessCollectionListVC"));
    ASSERT_TRUE(me.waitForText("卡其简约卫衣"));
    me.settle();
    Person::keepScreen("goddess-collection");
    const std::size_t before = me.visibleRows(Person::Reach::Sight).size();
    ASSERT_TRUE(me.tapText("卡其简约卫衣"));
    ASSERT_TRUE(me.waitForScreen("GoodsDetailVC"));
    ASSERT_TRUE(me.waitForTextContaining("积分："));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("fav_black_h") != nullptr; }));
    me.settle();
    Person::keepScreen("goods-single-detail");
    ASSERT_TRUE(me.tapImage("fav_black_h"));
    ASSERT_TRUE(me.waitForText("取消收藏成功"));
    me.settle();
    EXPECT_TRUE(me.findImage("fav_black"));

    // Back in her collection, which followed the change while it lay below: her thumb lands
    // beside the small arrow, and the bar's back takes it.
    ASSERT_TRUE(me.tapBackFromTheEdge());
    ASSERT_TRUE(me.waitForScreenShowing("GoddessCollectionListVC", "黑色百搭针织衫"));
    EXPECT_TRUE(me.waitUntil([&] { return !me.shows("卡其简约卫衣"); }));
    EXPECT_EQ(me.visibleRows(Person::Reach::Sight).size() + 1, before);
    me.settle();

    // She adds a goods of her shop to her collection through her picking hub.
    ASSERT_TRUE(me.tapImage("button_add_circle"));
    ASSERT_TRUE(me.waitForScreen("GoddessDressRoomVC"));
    ASSERT_TRUE(me.waitForText("我的小店"));
    me.settle();
    ASSERT_TRUE(me.tapText("我的小店"));
    ASSERT_TRUE(me.waitForScreen("GoodsAddCartVC"));
    ASSERT_TRUE(me.waitForText("牛津纺长袖衬衫"));
    me.settle();
    ASSERT_TRUE(tickTheGoods("牛津纺长袖衬衫"));
    ASSERT_TRUE(me.waitUntil([&] { return me.textOnTheLineOf("收藏", "1") != nullptr; }))
        << "the bar counts the goods ticked:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("goods-add-cart");
    ASSERT_TRUE(me.tapText("收藏"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessCollectionListVC", "牛津纺长袖衬衫"));
    EXPECT_TRUE(me.waitUntil([&] { return me.visibleRows(Person::Reach::Sight).size() == before; }))
        << "the collection holds the goods from her shop";
}

}  // namespace
}  // namespace journeys
