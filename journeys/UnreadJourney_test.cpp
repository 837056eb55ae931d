// Messages that came while a man was away wait for him: the message tab counts them on every
// tab, and reading them clears the count; an answer that comes while the app is in the
// background shows in the chat when he is back, and is counted only until he has seen it. A text
// that comes while the app's window is behind another shows on the message list and is counted
// at once.
#include <algorithm>

#include "journeys/JourneyTest.h"
#include "journeys/SecondPhone.h"

namespace journeys {
namespace {

class UnreadJourney : public JourneyTest {
protected:
    // Whether the message tab shows `count` on its count button (`button`, the man's unless
    // given: its picture while there is news).
    bool tabBarCounts(const std::string& count, const std::string& button = kCountButton) {
        const auto counted = person().textsOver(button);
        return std::ranges::find(counted, count) != counted.end();
    }
    // Whether the row showing `title` counts `count` unread.
    bool rowCounts(const std::string& title, const std::string& count) {
        const auto texts = person().textsIn(person().rowShowing(title));
        return std::ranges::find(texts, count) != texts.end();
    }
    // Whether the chat's newest row holds a text with `fragment`.
    bool newestRowHolds(const std::string& fragment) {
        return std::ranges::any_of(
            person().textsIn(person().lastRow()),
            [&](const std::string& text) { return text.find(fragment) != std::string::npos; });
    }
    static constexpr const char* kCountButton = "icon_message_blue";
    // Her goods pick: its text, and the service's log line when she sends one.
    static constexpr const char* kPick = "帮你挑的3件";
    static constexpr const char* kPickSent = "sends a goods pick to";
};

TEST_F(UnreadJourney, TheMessageTabCountsWhatArrivedAndReadingClearsIt) {
    arriveHomeAsMan("13800000003");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The service's notices came while he was away; the tab bar counts them on every tab.
    ASSERT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();
    Person::keepScreen("unread_01_home");
    struct Tab {
        const char* icon;
        const char* screen;
        const char* shows;
    };
    for (const Tab& tab : {Tab{"icon_rank", "RankListVC", "女神榜单"},
                           Tab{"icon_dressroom", "MensCollectionListVC", "我的试衣间"},
                           Tab{kCountButton, "MensMessageListVC", "系统通知"}}) {
        ASSERT_TRUE(me.tapImage(tab.icon));
        ASSERT_TRUE(me.waitForScreenShowing(tab.screen, tab.shows));
        me.settle();
        Person::keepScreen(std::string("unread_02_") + tab.screen);
        EXPECT_TRUE(tabBarCounts("2")) << "on the tab of " << tab.screen << ":\n"
                                       << Person::screenDump();
    }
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
// app the chat shows it, and once he has seen it the tab bar counts only the notices. Her next
// answer comes while he is out of her chat and of the app: the tab bar and her row count it
// until he opens the chat.
TEST_F(UnreadJourney, WhatCameWhileTheAppWasAwayShowsInTheChatAndIsCountedUntilSeen) {
    arriveHomeAsMan("13800000003");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    ASSERT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();

    // The stylist's offer opens a chat with her; she greets him.
    const auto goddess = openTheOffersChat();
    ASSERT_TRUE(goddess) << Person::screenDump();
    me.settle();
    ASSERT_TRUE(sayInTheChat("你好"));
    ASSERT_TRUE(me.waitForTextContaining("你好，我是" + *goddess));
    me.settle();

    // He asks for goods and leaves before she answers (she is busy a moment).
    services().standStill();
    me.type("想要通勤的");
    me.pressReturn();
    me.goToBackground();
    services().goOn();
    ASSERT_TRUE(waitForLogLine(kPickSent));

    // Back in the app, the chat shows her answer as its newest row.
    me.comeBack();
    ASSERT_TRUE(me.waitUntil([&] { return newestRowHolds(kPick); }))
        << "her answer never showed as the newest row:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_06_back_in_the_chat");

    // He asks again and goes home before she answers: he has seen the first answer, so the tab
    // bar counts only the notices.
    services().standStill();
    ASSERT_TRUE(sayInTheChat("还有别的吗"));
    ASSERT_TRUE(me.waitForText("还有别的吗"));
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    EXPECT_TRUE(me.waitUntil([&] { return tabBarCounts("2"); })) << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_07_home_again");

    // Her second answer comes while the app is away: back in the app, the tab bar and her row
    // count it beside the notices until he opens her chat.
    const std::size_t picks = logLines(kPickSent);
    me.goToBackground();
    services().goOn();
    ASSERT_TRUE(me.waitUntil([&] { return logLines(kPickSent) == picks + 1; }))
        << "she never answered again";
    me.comeBack();
    ASSERT_TRUE(me.waitUntil([&] { return tabBarCounts("3"); }))
        << "her unseen answer is counted:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_08_counted_while_unseen");
    ASSERT_TRUE(me.tapImage(kCountButton));
    ASSERT_TRUE(me.waitForScreenShowing("MensMessageListVC", *goddess));
    ASSERT_TRUE(me.waitUntil([&] { return rowCounts(*goddess, "1"); }))
        << "her row counts her unseen answer:\n"
        << Person::screenDump();
    EXPECT_TRUE(tabBarCounts("3"));
    ASSERT_TRUE(me.tapText(*goddess));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", *goddess));
    ASSERT_TRUE(me.waitUntil([&] { return newestRowHolds(kPick); })) << Person::screenDump();
    me.settle();

    // Seen: back on the list, her row counts nothing and the tab bar only the notices.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MensMessageListVC", *goddess));
    EXPECT_TRUE(me.waitUntil([&] { return tabBarCounts("2") && !rowCounts(*goddess, "1"); }))
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_09_seen");
}

// She stands on her message list while his app starts in a window of its own, in front of hers;
// he sends her a text. Without a touch of hers, his row shows it with its count and her tab bar
// counts it beside the notices.
TEST_F(UnreadJourney, ATextThatComesWhileHerWindowIsBehindShowsOnHerListAtOnce) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    constexpr const char* kHerCountButton = "icon_message_pink";
    ASSERT_TRUE(me.tapImage(kHerCountButton));
    ASSERT_TRUE(me.waitForScreenShowing("MessageManagerVC", "系统通知"));
    ASSERT_TRUE(me.waitUntil([&] { return rowCounts("系统通知", "2"); })) << Person::screenDump();
    me.settle();

    me.loseFocus();
    SecondPhone his(services(), me, sandbox() / "his-phone");
    ASSERT_TRUE(his.sendText("13800000001", "2001", "苏小暖", "今晚有空吗"));
    EXPECT_TRUE(me.waitUntil([&] {
        return me.rowShowing("今晚有空吗") && rowCounts("今晚有空吗", "1") &&
               tabBarCounts("3", kHerCountButton);
    })) << "his text is on her list and counted:\n"
        << Person::screenDump();
    me.settle();
    Person::keepScreen("unread_10_behind_another_window");
}

}  // namespace
}  // namespace journeys
