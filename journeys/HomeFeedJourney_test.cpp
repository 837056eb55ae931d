// A man's home shows the newest feed and the scene feed; a stylist's offer leads him to a chat,
// where she recommends an omnibus that he opens and answers with the goods he likes and both roles
// see the goddess rank list.
#include <algorithm>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class HomeFeedJourney : public JourneyTest {};

TEST_F(HomeFeedJourney, TheMansFeedsLeadToAnOmnibusHeAnswersWithTheGoodsHeLikes) {
    arriveHome("13800000001", "HomeOfMensVC", "打开推送，女神搭配师回复你时第一时间知道！");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The newest feed: the latest omnibus first, then a stylist's offer counting down.
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    ASSERT_TRUE(me.waitForText("私人搭配课堂"));
    expectFirstRowBelowTheBar("the newest feed");

    // The scene feed is the second page; the first comes back the same way.
    ASSERT_TRUE(me.tapText("drapolix"));
    me.settle();
    ASSERT_TRUE(me.waitForTextContaining("签名："));
    ASSERT_TRUE(me.tapText("最新"));
    me.settle();
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));

    // The offer opens a chat with its goddess; she greets him, and recommends an omnibus when
    // he asks for one.
    ASSERT_TRUE(me.tapText("私人搭配课堂"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    me.settle();
    ASSERT_TRUE(me.tapText("回复"));
    me.type("你好");
    me.pressReturn();
    ASSERT_TRUE(me.waitForTextContaining("你好，我是"));
    ASSERT_TRUE(me.tapText("回复"));
    me.type("有精选集推荐吗");
    me.pressReturn();
    ASSERT_TRUE(me.waitUntil([&] { return services().logLine("sends an omnibus").has_value(); }));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto row = me.lastRow();
        const auto texts = row ? me.textsIn(row) : std::vector<std::string>{};
        return row && std::find(texts.begin(), texts.end(), "有精选集推荐吗") == texts.end();
    })) << "her recommendation is the newest row";
    me.settle();

    // Its picture opens the omnibus; a goods opens his review of its goods, where he likes the
    // first.
    ASSERT_TRUE(me.tap(me.lastRow()));
    ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
    ASSERT_TRUE(me.waitForText("通勤一周不重样"));
    me.settle();
    // He pushes the goods up under the header, holding still before he lets go.
    me.press({160, 500});
    for (double y = 480; y >= 240; y -= 20) me.move({160, y});
    me.wait(0.5);
    me.release({160, 240});
    me.settle();
    ASSERT_TRUE(me.tapText("纯棉圆领白色T恤"));
    ASSERT_TRUE(me.waitForScreen("GoodsDetailOfChatVC"));
    ASSERT_TRUE(me.waitForText("NO.1"));
    me.settle();
    ASSERT_TRUE(me.tapImage("intro_fav_01"));
    me.settle();
    ASSERT_TRUE(me.tapImage("btn_unfav_pink"));
    ASSERT_TRUE(me.waitForText("NO.2"));
    me.settle();

    // "确定" answers her with the goods he liked; her chat shows it.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("我选完了，喜欢其中的1件"));
    me.settle();

    // The rank list of his tab bar.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    me.settle();
    ASSERT_TRUE(me.tapImage("icon_rank"));
    ASSERT_TRUE(me.waitForScreen("RankListVC"));
    ASSERT_TRUE(me.waitForText("苏小暖"));
    me.settle();
    expectFirstRowBelowTheBar("the rank list");
}

TEST_F(HomeFeedJourney, AGoddessSeesTheFeedsAndTheRankList) {
    arriveHome("13900000001", "GoddessHomeVC", "打开推送，男生召唤和奖励通知一条不漏~");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    expectFirstRowBelowTheBar("her newest feed");
    ASSERT_TRUE(me.tapText("简约衬衫的五种搭法"));
    ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("GoddessHomeVC"));
    me.settle();

    ASSERT_TRUE(me.tapImage("icon_rank"));
    ASSERT_TRUE(me.waitForScreen("RankListVC"));
    ASSERT_TRUE(me.waitForText("苏小暖"));
    me.settle();
    expectFirstRowBelowTheBar("her rank list");
}

}  // namespace
}  // namespace journeys
