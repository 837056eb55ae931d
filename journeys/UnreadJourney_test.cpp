// Messages that came while a man was away wait for him: the message tab counts them on every
// tab, and reading them clears the count.
#include "journeys/JourneyTest.h"
#include "platform/uikit/Application.h"

namespace journeys {
namespace {

class UnreadJourney : public JourneyTest {
protected:
    // Whether the tab bar at the foot of the screen shows `count` over the message tab.
    bool tabBarCounts(const std::string& count) {
        const auto shown = person().findText(count);
        return shown && Person::screenFrame(*shown).minY() > kTabBarTop;
    }
    static constexpr double kTabBarTop = 500;
};

TEST_F(UnreadJourney, TheMessageTabCountsWhatArrivedAndReadingClearsIt) {
    arriveHomeAsMan("13800000003");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The service's notices came while he was away; the tab bar counts them.
    ASSERT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();
    Person::keepScreen("unread_01_home");
    ASSERT_TRUE(me.tapImage("icon_rank"));
    ASSERT_TRUE(me.waitForScreen("RankListVC"));
    me.settle();
    Person::keepScreen("unread_02_rank");
    ASSERT_TRUE(tabBarCounts("2")) << "on every tab";
    ASSERT_TRUE(me.tapText("2"));
    ASSERT_TRUE(me.waitForScreen("MensMessageListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    me.settle();
    Person::keepScreen("unread_03_messages");
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), 2)
        << "the app icon counts them too";

    // The notices' row opens them; back on the list nothing is left unread.
    ASSERT_TRUE(me.tapText("系统通知"));
    ASSERT_TRUE(me.waitForScreen("SysListVC"));
    ASSERT_TRUE(me.waitForTextContaining("欢迎来到drapolix！"));
    me.settle();
    Person::keepScreen("unread_04_notices");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("MensMessageListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("2"); }))
        << "the count is gone from the row and the tab bar:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_05_read");
    EXPECT_TRUE(me.findImage("icon_message_h")) << "the tab shows its own icon again";
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), 0);
}

}  // namespace
}  // namespace journeys
