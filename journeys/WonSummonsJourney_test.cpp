// One of the service's goddesses who has never met 陈川 wins his summons by auto-grab: the chat
// with him opens on what he wants and his size, and her tools panel shows what he has filled in
// and counts his purchases, so she can help him.
#include <gmock/gmock.h>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::IsSupersetOf;

class WonSummonsJourney : public JourneyTest {};

TEST_F(WonSummonsJourney, HerToolsShowTheManWhoseSummonsSheWon) {
    arriveHomeAsGoddess("13900000007");  // 林夕: no fan, follow or chat of his
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Auto-grab wins her his latest summons; her call list opens the chat with him.
    ASSERT_TRUE(me.tapImage("icon_manager_bg"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessActionVC", "我已完成0次抢单"));
    me.settle();
    ASSERT_TRUE(me.tapImage("btn_grab_on"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_grab_off") != nullptr; }))
        << "auto-grab never showed as on:\n"
        << Person::screenDump();
    ASSERT_TRUE(me.tapText("我的抢单记录  〉"));
    me.settle();
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), IsSupersetOf({"陈川 说：", "抢单成功"}));
    ASSERT_TRUE(me.tapFirstRow());
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "陈川"));
    me.settle();

    // The chat's demand strip: what he asked for and his size.
    ASSERT_TRUE(me.waitForText("需求：运动鞋"));
    ASSERT_TRUE(me.waitForText("体型：172cm 68kg"));
    expectBelowTheBar(me.findText("需求：运动鞋"), "the chat's demand strip");
    Person::keepScreen("won-chat-strip");

    // Her tools for him: four tools, his size marked as filled in, the others to ask about.
    ASSERT_TRUE(me.tapImage("btn_sel_clothing"));
    me.settle();
    ASSERT_TRUE(me.waitForText("帮他挑衣服"));
    ASSERT_TRUE(me.waitForText("身高体重和价位"));
    for (const char* tool : {"想买什么衣服", "上传个人照片", "喜欢的穿衣风格"}) {
        EXPECT_TRUE(me.findTextInRowShowing(tool, "问问")) << tool << " can be asked about";
    }
    EXPECT_FALSE(me.findTextInRowShowing("身高体重和价位", "问问"));
    EXPECT_TRUE(me.findImageIn(me.rowShowing("身高体重和价位"), "item_select_right"))
        << "his size is marked as filled in:\n"
        << Person::screenDump();
    Person::keepScreen("won-tools-tab");

    // Her statistics count his purchase.
    ASSERT_TRUE(me.tapText("统计"));
    ASSERT_TRUE(me.waitForText("(1)\n购买记录"));
    EXPECT_TRUE(me.waitForText("(1)\n他的试衣间"));
    Person::keepScreen("won-statistics-tab");
}

}  // namespace
}  // namespace journeys
