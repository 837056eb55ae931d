// A goddess and then a man go round their homes: the tabs with the unread count and the new
// fitting-room dot, the side panel's counters, the people lists, the user search, a profile,
// the purchases, about, and signing out in the settings; then the other role signs in on the
// same phone.
#include <gmock/gmock.h>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

using ::testing::Contains;

// The role bars' new-item dot.
const sys::Color kDotPink = sys::Color::rgb255(255, 100, 165);

class HomesJourney : public JourneyTest {
protected:
    // The count over the messages tab: the count button's picture, its number drawn on it.
    void expectUnreadCountOn(const std::string& countPicture) {
        Person& me = person();
        ASSERT_TRUE(me.waitUntil([&] { return me.findImage(countPicture) != nullptr; }))
            << "no unread count over the messages tab:\n"
            << Person::screenDump();
        const auto texts = me.textsIn(me.findImage(countPicture));
        ASSERT_FALSE(texts.empty());
        EXPECT_GT(std::stoi(texts.front()), 0) << "the count: " << texts.front();
    }

    // Pixels of the dot over the fitting-room tab.
    int dotPixelsOnTheFittingRoomTab() {
        const auto tab = person().findImage("icon_dressroom");
        return tab ? Person::pixelsOfColour(Person::screenFrame(*tab), kDotPink) : 0;
    }

    // A tab's screen and a text it shows.
    struct Tab {
        std::string screen;
        std::string shows;
    };
    // The four tabs in turn (rank list, fitting room, messages, home), each opening its screen
    // with the tab bar under it and showing its tab as the selected one.
    void switchTabs(const Tab& fittingRoom, const Tab& messages, const Tab& home) {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("icon_rank"));
        ASSERT_TRUE(me.waitForScreenShowing("RankListVC", "女神榜单"));
        me.settle();
        EXPECT_TRUE(me.findImage("icon_rank_h")) << "the rank tab shows as selected";
        ASSERT_TRUE(me.tapImage("icon_dressroom"));
        ASSERT_TRUE(me.waitForScreenShowing(fittingRoom.screen, fittingRoom.shows));
        me.settle();
        EXPECT_TRUE(me.findImage("icon_dressroom_h")) << "the fitting-room tab shows as selected";
        // With news the tab shows its count over the icon.
        ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_blue", "icon_message_pink"}));
        ASSERT_TRUE(me.waitForScreenShowing(messages.screen, messages.shows));
        me.settle();
        ASSERT_TRUE(me.tapImage("icon_home"));
        ASSERT_TRUE(me.waitForScreenShowing(home.screen, home.shows));
        me.settle();
        EXPECT_TRUE(me.findImage("icon_home_h")) << "the home tab shows as selected";
    }

    // The panel slides in from the home's bar button with the counters the service sent, over
    // the whole window: the tab bar's middle button is out of reach under it.
    void openTheSidePanel(const std::vector<std::string>& counters) {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("bg_bar_list"));
        for (const std::string& counter : counters) ASSERT_TRUE(me.waitForText(counter));
        me.settle();
        EXPECT_FALSE(me.findImage("icon_manager_bg")) << "the tab bar shows over the panel:\n"
                                                      << Person::screenDump();
    }

    // Back from a screen the panel opened: the home with its panel still out.
    void backToThePanel(const std::string& home, const std::string& panelText) {
        Person& me = person();
        ASSERT_TRUE(me.tapBack());
        ASSERT_TRUE(me.waitForScreen(home));
        me.settle();
        ASSERT_TRUE(me.findText(panelText)) << "the panel shows again:\n" << Person::screenDump();
    }

    // Signing out in the settings from the panel's menu: the panel goes with its home.
    void signOutAndLeaveNoPanel() {
        signOutInTheSettings();
        ASSERT_FALSE(HasFatalFailure());
        Person& me = person();
        for (const char* menu : {"设置", "关于drapolix", "邀请好友"}) {
            EXPECT_FALSE(me.shows(menu)) << "the side panel went with its home:\n"
                                         << Person::screenDump();
        }
    }
};

TEST_F(HomesJourney, AGoddessAndThenAManGoRoundTheirHomes) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Her welcome notices are unread; one of her fitting rooms has new goods.
    expectUnreadCountOn("icon_message_pink");
    ASSERT_TRUE(me.waitUntil([&] { return dotPixelsOnTheFittingRoomTab() > 20; }))
        << "no dot on the fitting-room tab:\n"
        << Person::screenDump();
    switchTabs({"GoddessDressRoomListVC", "我の收藏"}, {"MessageManagerVC", "系统通知"},
               {"GoddessHomeVC", "最新"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(dotPixelsOnTheFittingRoomTab(), 0) << "opening the tab clears its dot";

    // Her panel: completeness, points (her 120 and the day's 5) and fans; the fans counter
    // opens her fans.
    openTheSidePanel({"(125)\n积分商城", "(1)\n我的粉丝"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(me.findTextContaining("资料完成度"));
    ASSERT_TRUE(me.tapText("(1)\n我的粉丝"));
    ASSERT_TRUE(me.waitForScreen("GoddessFansVC"));
    ASSERT_TRUE(me.waitForText("苏小暖的粉丝"));
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    me.settle();
    expectFirstRowBelowTheBar("her fans");
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), Contains("林默"));
    // Her own list has the user search behind its right button.
    ASSERT_TRUE(me.tapImage("icon_search_50"));
    ASSERT_TRUE(me.waitForScreenShowing("UserSearchVC", "输入用户昵称"));
    me.settle();
    ASSERT_TRUE(me.tapText("取消"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessFansVC", "苏小暖的粉丝"));
    me.settle();
    ASSERT_TRUE(me.tapFirstRow());
    ASSERT_TRUE(me.waitForScreen("NormalUserProfileVC")) << "a man's row opens a man's page";
    // His page: his name in its header, over his photo.
    ASSERT_TRUE(me.waitForText("林默"));
    EXPECT_TRUE(me.waitUntil([&] {
        return Person::distinctColours({0, 70, 320, 240}) > 2;
    })) << "his photo fills the top of his page";
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("GoddessFansVC", "苏小暖的粉丝"));
    me.settle();
    backToThePanel("GoddessHomeVC", "(1)\n我的粉丝");
    ASSERT_FALSE(HasFatalFailure());
    // The points counter opens the points mall's page.
    ASSERT_TRUE(me.tapText("(125)\n积分商城"));
    ASSERT_TRUE(me.waitForScreen("QYWebVC"));
    ASSERT_TRUE(me.waitForTextContaining("用积分设定分享红包")) << Person::screenDump();
    me.settle();
    Person::keepScreen("points-mall");
    backToThePanel("GoddessHomeVC", "(125)\n积分商城");
    ASSERT_FALSE(HasFatalFailure());

    signOutAndLeaveNoPanel();
    ASSERT_FALSE(HasFatalFailure());

    // The man on the same phone: the day's promotion and points, the summon tip.
    signInAgainAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());

    expectUnreadCountOn("icon_message_blue");
    switchTabs({"MensCollectionListVC", "我的试衣间"}, {"MensMessageListVC", "系统通知"},
               {"HomeOfMensVC", "最新"});
    ASSERT_FALSE(HasFatalFailure());

    // His panel: purchases, completeness and goddesses; the goddesses counter opens them.
    openTheSidePanel({"(3)\n购买记录", "资料完成度75%", "(2)\n我的女神"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapText("(2)\n我的女神"));
    ASSERT_TRUE(me.waitForScreen("MensGoddessVC"));
    ASSERT_TRUE(me.waitForText("我的女神"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 2; }));
    me.settle();
    expectFirstRowBelowTheBar("his goddesses");
    EXPECT_THAT(me.textsIn(me.firstVisibleRow()), Contains("苏小暖"));
    ASSERT_TRUE(me.tapFirstRow());
    ASSERT_TRUE(me.waitForScreen("GoddessProfileVC"));
    expectTheProfileOf("苏小暖");
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MensGoddessVC", "我的女神"));
    me.settle();
    backToThePanel("HomeOfMensVC", "(2)\n我的女神");
    ASSERT_FALSE(HasFatalFailure());

    // His purchases, each with the goddess who recommended it.
    ASSERT_TRUE(me.tapText("(3)\n购买记录"));
    ASSERT_TRUE(me.waitForScreenShowing("GoodsOfBuyListVC", "直筒水洗牛仔裤"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() == 3; }));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto picture = me.firstPicture();
        return picture && Person::distinctColours(Person::screenFrame(*picture)) > 1;
    })) << "the goods' pictures never showed";
    me.settle();
    expectFirstRowBelowTheBar("his purchases");
    backToThePanel("HomeOfMensVC", "(3)\n购买记录");
    ASSERT_FALSE(HasFatalFailure());

    // The menu's about screen.
    ASSERT_TRUE(me.tapText("关于drapolix"));
    ASSERT_TRUE(me.waitForScreen("AboutUsVC"));
    // The app's name, its version and what it is for, and a way to look for a newer one.
    ASSERT_TRUE(me.waitForText("当前版本 V1.0.0"));
    EXPECT_TRUE(me.shows("drapolix"));
    EXPECT_TRUE(me.shows("召唤女神，为你挑选最合适的穿搭"));
    EXPECT_TRUE(me.findText("检查新版本"));
    me.settle();
    backToThePanel("HomeOfMensVC", "(3)\n购买记录");
    ASSERT_FALSE(HasFatalFailure());

    signOutAndLeaveNoPanel();
}

}  // namespace
}  // namespace journeys
