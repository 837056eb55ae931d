// Messages that came while a man was away wait for him: the message tab counts them on every
// tab, and reading them clears the count; an answer that comes while the app is in the
// background shows in the chat when he is back, and is counted only until he has seen it.
#include <algorithm>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class UnreadJourney : public JourneyTest {
protected:
    // Whether the message tab shows `count` on its count button (its picture while there is
    // news).
    bool tabBarCounts(const std::string& count) {
        const auto counted = person().textsOver(kCountButton);
        return std::ranges::find(counted, count) != counted.end();
    }
    // Whether the row showing `title` counts `count` unread.
    bool rowCounts(const std::string& title, const std::string& count) {
        const auto texts = person().textsIn(person().rowShowing(title));
        return std::ranges::find(texts, count) != texts.end();
    }
    static constexpr const char* kCountButton = "icon_message_blue";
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
    ASSERT_TRUE(me.tapImage(kCountButton));
    ASSERT_TRUE(me.waitForScreen("MensMessageListVC"));
    ASSERT_TRUE(me.waitUntil([&] { return me.firstVisibleRow() != nullptr; }));
    me.settle();
    Person::keepScreen("unread_03_messages");
    EXPECT_TRUE(rowCounts("系统通知", "2")) << "the notices' row counts them:\n"
                                            << Person::screenDump();

    // The notices' row opens them; back on the list nothing is left unread.
    ASSERT_TRUE(me.tapText("系统通知"));
    ASSERT_TRUE(me.waitForScreen("SysListVC"));
    ASSERT_TRUE(me.waitForTextContaining("欢迎来到drapolix！"));
    me.settle();
    Person::keepScreen("unread_04_notices");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("MensMessageListVC"));
    ASSERT_TRUE(me.waitUntil([&] {
        return me.rowShowing("系统通知") && !rowCounts("系统通知", "2") && !tabBarCounts("2");
    })) << "the count is gone from the row and the tab bar:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_05_read");
    EXPECT_TRUE(me.findImage("icon_message_h")) << "the tab shows its own icon again";
}

// In a chat he leaves the app for the phone's home screen before her answer comes; back in the
// app the chat shows it, and once he has seen it the tab bar counts only the notices.
TEST_F(UnreadJourney, WhatCameWhileTheAppWasAwayShowsInTheChatAndIsCountedUntilSeen) {
    arriveHomeAsMan("13800000003");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    ASSERT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();

    // The stylist's offer opens a chat with her; she greets him.
    ASSERT_TRUE(openTheOffersChat()) << Person::screenDump();
    me.settle();
    ASSERT_TRUE(sayInTheChat("你好"));
    ASSERT_TRUE(me.waitForTextContaining("你好，我是"));
    me.settle();

    // He asks for goods and leaves before she answers (she is busy a moment).
    services().standStill();
    me.type("想要通勤的");
    me.pressReturn();
    me.goToBackground();
    services().goOn();
    ASSERT_TRUE(waitForLogLine("sends a goods pick to"));

    // Back in the app, the chat shows her answer as its newest row.
    me.comeBack();
    ASSERT_TRUE(me.waitUntil([&] {
        const auto texts = me.textsIn(me.lastRow());
        return std::ranges::any_of(texts, [](const std::string& text) {
            return text.find("帮你挑的3件") != std::string::npos;
        });
    })) << "her answer never showed as the newest row:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_06_back_in_the_chat");

    // He has seen it: home again, the tab bar counts only the notices.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    EXPECT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_07_home_again");
}

}  // namespace
}  // namespace journeys
