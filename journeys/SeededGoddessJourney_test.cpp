// A goddess the service knows switches auto-grab on, opens the chat of a summons she won and
// writes to the man, reads her system notices and opens one of her fan groups.
#include <gmock/gmock.h>

#include <algorithm>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::IsSupersetOf;

class SeededGoddessJourney : public JourneyTest {};

TEST_F(SeededGoddessJourney, GrabsASummonsChatsAndReadsHerMessages) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The grab screen: her tab bar's button; auto-grab wins her the latest open summons.
    ASSERT_TRUE(me.tapImage("icon_manager_bg"));
    ASSERT_TRUE(me.waitForScreen("GoddessActionVC"));
    ASSERT_TRUE(me.waitForText("我已完成1次抢单"));
    me.settle();
    ASSERT_TRUE(me.tapImage("btn_grab_on"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_grab_off") != nullptr; }))
        << "auto-grab never showed as on:\n"
        << Person::screenDump();
    waitForLogLine("goddess 2001 grabbed summons 7 of user 1003");

    // Her call list shows the summons she won first; its row opens the chat with him.
    ASSERT_TRUE(me.tapText("我的抢单记录  〉"));
    me.settle();
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    expectFirstRowBelowTheBar("her call list");
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), IsSupersetOf({"陈川 说：", "抢单成功"}));
    ASSERT_TRUE(me.tapFirstRow());
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    me.settle();
    // The chat's strip says what he asked for, below the bar; she writes to him.
    ASSERT_TRUE(me.waitForText("需求：运动鞋"));
    expectBelowTheBar(me.findText("需求：运动鞋"), "the chat's demand strip");
    ASSERT_TRUE(sayInTheChat("你好，我来帮你挑运动鞋"));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto texts = me.textsIn(me.lastRow());
        return std::ranges::find(texts, "你好，我来帮你挑运动鞋") != texts.end();
    })) << "her message is the chat's newest row:\n"
        << Person::screenDump();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "最新"));
    me.settle();

    // Her message centre: the system notices wait for her in their row.
    // With news the tab shows its count over the icon.
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_pink"}));
    ASSERT_TRUE(me.waitForScreen("MessageManagerVC"));
    ASSERT_TRUE(me.waitForText("系统通知"));
    me.settle();
    expectFirstRowBelowTheBar("her messages");
    ASSERT_TRUE(me.tapText("系统通知"));
    ASSERT_TRUE(me.waitForScreen("SysListVC"));
    ASSERT_TRUE(me.waitForTextContaining("欢迎来到drapolix！"));
    ASSERT_TRUE(me.waitForTextContaining("春装搭配节开始啦"));
    me.settle();
    expectFirstRowBelowTheBar("the system notices");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MessageManagerVC", "陈川"));
    me.settle();

    // Her fan groups: a group's row opens its fans.
    ASSERT_TRUE(me.tapText("分组"));
    ASSERT_TRUE(me.waitForText("活跃粉丝"));
    me.settle();
    expectFirstRowBelowTheBar("her fan groups");
    ASSERT_TRUE(me.tapText("活跃粉丝"));
    ASSERT_TRUE(me.waitForScreenShowing("MsgGroupVC", "林默"));
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    me.settle();
    expectFirstRowBelowTheBar("a fan group");
}

}  // namespace
}  // namespace journeys
