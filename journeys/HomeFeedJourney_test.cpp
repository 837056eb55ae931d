// A man's home shows the newest feed and the scene feed; a stylist's offer leads him to a chat,
// where she recommends an omnibus that he opens and answers with the goods he likes and both roles
// see the goddess rank list. A goddess narrows the omnibus list by tags and recommends one to her
// fan, who answers it from the chat with the goods he likes.
#include <algorithm>
#include <cctype>

#include <cmath>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class HomeFeedJourney : public JourneyTest {
protected:
    // How many omnibus pages the service has answered so far.
    std::size_t omnibusPagesServed() {
        const std::string log = services().log();
        std::size_t count = 0;
        for (auto at = log.find(kOmnibusPage); at != std::string::npos;
             at = log.find(kOmnibusPage, at + 1))
            ++count;
        return count;
    }
    // Whether the chat's newest message is an omnibus recommendation: its picture in a square
    // as wide as a message, no text bubble.
    bool newestMessageIsAnOmnibus() {
        const auto newest = person().lastRow();
        return std::ranges::any_of(person().photosIn(newest), [](const sys::ViewPtr& photo) {
            const sys::Rect at = Person::screenFrame(*photo);
            return at.width() >= kOmnibusSide && std::abs(at.width() - at.height()) < 1;
        });
    }
    // Whether the pictures on screen have arrived: no loading spinner turns.
    bool picturesArrived() { return !person().showsASpinner(); }
    // The least side of an omnibus's picture in a chat.
    static constexpr double kOmnibusSide = 120;
    // His review of the omnibus goods, opened from `goods`: he likes the first and moves on to
    // the second.
    void likeTheFirstGoodsOfTheOmnibus(const std::string& goods) {
        Person& me = person();
        ASSERT_TRUE(me.tapText(goods));
        ASSERT_TRUE(me.waitForScreen("GoodsDetailOfChatVC"));
        ASSERT_TRUE(me.waitForText("NO.1"));
        me.settle();
        ASSERT_TRUE(me.tapImage("intro_fav_01"));
        me.settle();
        ASSERT_TRUE(me.tapImage("btn_unfav_pink"));
        ASSERT_TRUE(me.waitForText("NO.2"));
        me.settle();
    }
    // "确定" answers her with the goods he liked; back on the omnibus `title` and then in the
    // chat, his answer shows.
    void answerTheOmnibus(const std::string& title) {
        Person& me = person();
        ASSERT_TRUE(me.tapText("确定"));
        ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
        ASSERT_TRUE(me.waitForText(title));
        me.settle();
        ASSERT_TRUE(me.tapBack());
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        ASSERT_TRUE(me.waitForText("我选完了，喜欢其中的1件"));
    }
    // The picture of the chat's newest message, an omnibus, once it has arrived; null before.
    sys::ViewPtr omnibusPictureShown() {
        Person& me = person();
        sys::ViewPtr largest;
        for (const auto& picture : me.photosIn(me.lastRow())) {
            const sys::Rect at = Person::screenFrame(*picture);
            if (!largest || at.width() > Person::screenFrame(*largest).width()) largest = picture;
        }
        const bool arrived = largest && picturesArrived() &&
                             Person::distinctColours(Person::screenFrame(*largest)) > 2;
        return arrived ? largest : nullptr;
    }
    // The newest message of the chat, an omnibus, opens it from its picture: its title `title`
    // shows.
    void openTheOmnibusOfTheNewestMessage(const std::string& title) {
        Person& me = person();
        sys::ViewPtr picture;
        ASSERT_TRUE(me.waitUntil([&] { return (picture = omnibusPictureShown()) != nullptr; }))
            << "the omnibus's picture never arrived:\n"
            << Person::screenDump();
        ASSERT_TRUE(me.tap(picture));
        ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
        ASSERT_TRUE(me.waitForText(title));
        me.settle();
    }
    // The omnibus goods pushed up under its header; the finger rests before it lifts, so they
    // stay there.
    void pushTheOmnibusGoodsUp() {
        person().dragAndHold({160, 500}, {160, 240}, 0.5, 13);
        person().settle();
    }
    // The tab bar's rank list, the goddesses ranked; `what` names it in a failure.
    void openTheRankList(const std::string& what) {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("icon_rank"));
        ASSERT_TRUE(me.waitForScreen("RankListVC"));
        ASSERT_TRUE(me.waitForText("苏小暖"));
        me.settle();
        expectFirstRowBelowTheBar(what);
    }
    // The minutes and seconds left on the stylist's offer, as its digits read ("1459" for
    // 14:59); empty when they do not show.
    std::string offerTimeLeft() {
        Person& me = person();
        const auto texts = me.textsInReadingOrder(me.rowShowing("私人搭配课堂"));
        const auto left = std::ranges::find(texts, "剩余时间");
        std::string digits;
        if (left == texts.end()) return digits;
        for (auto it = left + 1; it != texts.end(); ++it) {
            if (it->size() == 1 && std::isdigit(static_cast<unsigned char>(it->front())))
                digits += *it;
        }
        return digits.size() == 4 ? digits : std::string{};
    }
    // The pictures of a nine-cell post's grid in the row showing `text` that have arrived.
    int ninePicturesShown(const std::string& text) {
        Person& me = person();
        int shown = 0;
        for (const auto& picture : me.photosIn(me.rowShowing(text))) {
            const sys::Rect at = Person::screenFrame(*picture);
            if (at.width() >= kNineCellSide && Person::distinctColours(at) > 2) ++shown;
        }
        return shown;
    }
    static constexpr const char* kOmnibusPage = "GET /api/home/chosen_list -> 200";
    static constexpr double kNineCellSide = 100;
};

TEST_F(HomeFeedJourney, TheMansFeedsLeadToAnOmnibusHeAnswersWithTheGoodsHeLikes) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // The newest feed: the latest omnibus first, then a stylist's offer counting down.
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    ASSERT_TRUE(me.waitForText("私人搭配课堂"));
    expectFirstRowBelowTheBar("the newest feed");
    // Her offer's time left shows under it: he pushes the feed up a little to see it count.
    me.dragAndHold({160, 450}, {160, 300}, 0.5);
    me.settle();
    std::string timeLeft;
    // (Offers end on the service's ten-minute grid: one that has just ended shows 00:00 until
    // the next offer replaces it.)
    ASSERT_TRUE(me.waitUntil([&] { return (timeLeft = offerTimeLeft()) > "0000"; }))
        << "the offer's time left never showed:\n"
        << Person::screenDump();
    EXPECT_TRUE(me.waitUntil([&] {
        const std::string now = offerTimeLeft();
        return !now.empty() && now < timeLeft;
    })) << "the offer counts down from "
        << timeLeft;
    Person::keepScreen("offer-counting-down");

    // Further down, a goddess's nine-cell post shows its nine goods.
    const std::string ninePost = "一周通勤穿搭，九件单品轻松搭";
    for (int drags = 0; drags < 6 && !me.rowShowing(ninePost); ++drags) {
        me.drag({160, 450}, {160, 250});
        me.settle();
    }
    ASSERT_TRUE(me.waitUntil([&] { return ninePicturesShown(ninePost) == 9; }))
        << "the nine-cell post's pictures never all showed:\n"
        << Person::screenDump();
    Person::keepScreen("nine-cell-post");
    // Back up to the top of the feed.
    for (int drags = 0; drags < 8 && !me.findText("简约衬衫的五种搭法"); ++drags) {
        me.drag({160, 150}, {160, 450});
        me.settle();
    }

    // The scene feed is the second page; the first comes back the same way.
    ASSERT_TRUE(me.tapText("drapolix"));
    me.settle();
    ASSERT_TRUE(me.waitForTextContaining("签名："));
    ASSERT_TRUE(me.tapText("最新"));
    me.settle();
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));

    // The offer opens a chat with its goddess; she greets him, and recommends an omnibus when
    // he asks for one.
    const auto goddess = openTheOffersChat();
    ASSERT_TRUE(goddess) << Person::screenDump();
    me.settle();
    ASSERT_TRUE(sayInTheChat("你好"));
    ASSERT_TRUE(me.waitForTextContaining("你好，我是" + *goddess));
    ASSERT_TRUE(sayInTheChat("有精选集推荐吗"));
    ASSERT_TRUE(waitForLogLine("sends an omnibus"));
    ASSERT_TRUE(me.waitUntil([&] {
        const auto row = me.lastRow();
        const auto texts = row ? me.textsIn(row) : std::vector<std::string>{};
        return row && std::find(texts.begin(), texts.end(), "有精选集推荐吗") == texts.end();
    })) << "her recommendation is the newest row";
    me.settle();

    // Its picture opens the omnibus; a goods opens his review of its goods, where he likes the
    // first.
    openTheOmnibusOfTheNewestMessage("通勤一周不重样");
    ASSERT_FALSE(HasFatalFailure());
    // He pushes the goods up under the header, holding still before he lets go.
    pushTheOmnibusGoodsUp();
    likeTheFirstGoodsOfTheOmnibus("纯棉圆领白色T恤");
    ASSERT_FALSE(HasFatalFailure());

    // "确定" answers her with the goods he liked; her chat shows it.
    answerTheOmnibus("通勤一周不重样");
    ASSERT_FALSE(HasFatalFailure());
    me.settle();

    // The rank list of his tab bar.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    openTheRankList("the rank list");
    Person::keepScreen("rank-list");

    // The first goddess's personal tailor: the chat gate spends one of his day's chats, and her
    // chat opens.
    ASSERT_TRUE(me.tapText("私人\n订制"));
    ASSERT_TRUE(me.waitForTextContaining("和TA聊天将用掉一次今天的聊天机会"));
    me.settle();
    Person::keepScreen("rank-chat-gate");
    ASSERT_TRUE(me.tapText("发起"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "苏小暖"));
    ASSERT_TRUE(waitForLogLine("GET /api/relation/follow -> 200"));
    me.settle();
    Person::keepScreen("rank-chat");
}

// A goddess picks an omnibus for 林默 by its tags and sends it into their chat; he signs in on the
// same phone, opens it from the chat and answers her with the goods he likes.
TEST_F(HomeFeedJourney, AnOmnibusChosenByTagGoesToTheManWhoAnswersWithTheGoodsHeLikes) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Her chat with her fan 林默, and her picking hub from the chat's tools.
    openTheChatWithHerFan("林默");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapImage("btn_sel_clothing"));
    ASSERT_TRUE(me.tapText("帮他挑衣服"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessDressRoomVC", "共有72件衣服"));
    ASSERT_TRUE(me.tapText("精选集"));
    ASSERT_TRUE(me.waitForScreen("OmnibusListVC"));

    // The list opens on its first category; the title's panel gives another, and a tag on a row
    // narrows the list to the omnibuses carrying both.
    ASSERT_TRUE(me.waitForText("简约")) << "the shirt omnibuses are commuting ones";
    me.settle();
    Person::keepScreen("omnibus-list-commuting");
    ASSERT_TRUE(me.tapText("通勤"));
    me.settle();
    const std::size_t pagesBefore = omnibusPagesServed();
    ASSERT_TRUE(me.tapText("休闲"));
    ASSERT_TRUE(me.waitUntil([&] { return omnibusPagesServed() == pagesBefore + 1; }));
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("简约") && me.shows("速干"); }))
        << Person::screenDump();
    EXPECT_TRUE(me.waitUntil([&] { return picturesArrived(); })) << "the rows' pictures show";
    me.settle();
    Person::keepScreen("omnibus-list-casual");
    // Two casual omnibuses: the weekend one lies under the gym one.
    me.drag({160, 450}, {160, 150});
    ASSERT_TRUE(me.waitForText("周末"));
    me.settle();
    me.drag({160, 150}, {160, 440});
    me.settle();
    ASSERT_TRUE(me.tapText("运动"));
    ASSERT_TRUE(me.waitUntil([&] { return omnibusPagesServed() == pagesBefore + 2; }));
    // The gym omnibus showed before the tag too: wait for the list to hold only its row.
    ASSERT_TRUE(me.waitUntil([] {
        const std::string dump = Person::screenDump();
        std::size_t rows = 0;
        for (auto at = dump.find("OmnibusCell ("); at != std::string::npos;
             at = dump.find("OmnibusCell (", at + 1)) {
            ++rows;
        }
        return rows == 1;
    })) << Person::screenDump();
    ASSERT_TRUE(me.waitForText("速干"));
    me.settle();
    me.drag({160, 450}, {160, 150});
    me.settle();
    EXPECT_FALSE(me.shows("周末")) << "only the gym omnibus carries both tags";
    EXPECT_TRUE(me.waitUntil([&] { return picturesArrived(); })) << "its picture shows";
    me.settle();
    Person::keepScreen("omnibus-list-casual-sports");

    // Its picture opens it; back on the list its button recommends it into the chat.
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
    ASSERT_TRUE(me.waitForText("健身房里也要帅"));
    me.settle();
    Person::keepScreen("omnibus-detail-for-him");
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("OmnibusListVC", "速干"));
    me.settle();
    ASSERT_TRUE(me.tapText("推荐给他"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "林默"));
    ASSERT_TRUE(me.waitUntil([&] { return newestMessageIsAnOmnibus(); })) << Person::screenDump();
    me.settle();
    Person::keepScreen("omnibus-sent");

    // She signs out; he signs in on the same phone.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MsgGroupVC", "活跃粉丝"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MessageManagerVC", "新粉丝"));
    me.settle();
    ASSERT_TRUE(me.tapImage("icon_home"));
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "最新"));
    me.settle();
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    signOutInTheSettings();
    ASSERT_FALSE(HasFatalFailure());
    signInAgainAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());

    // Her recommendation waited for him; it opens the omnibus she chose.
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_blue"}));
    ASSERT_TRUE(me.tapText("苏小暖"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", "苏小暖"));
    ASSERT_TRUE(me.waitUntil([&] { return newestMessageIsAnOmnibus(); })) << Person::screenDump();
    me.settle();
    Person::keepScreen("omnibus-arrived");
    openTheOmnibusOfTheNewestMessage("健身房里也要帅");
    ASSERT_FALSE(HasFatalFailure());
    pushTheOmnibusGoodsUp();
    Person::keepScreen("omnibus-opened-by-him");
    likeTheFirstGoodsOfTheOmnibus("藏青加厚Polo衫");
    ASSERT_FALSE(HasFatalFailure());

    // His answer goes into her chat: his screen shows it and her account answers him.
    answerTheOmnibus("健身房里也要帅");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitForLogLine("goddess 苏小暖 sends a greeting to 林默"));
    me.settle();
    Person::keepScreen("omnibus-answered");
}

TEST_F(HomeFeedJourney, AGoddessSeesTheFeedsAndTheRankList) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    expectFirstRowBelowTheBar("her newest feed");
    // Her scene feed is the second page, a goddess to a row; the first comes back the same way.
    ASSERT_TRUE(me.tapText("drapolix"));
    ASSERT_TRUE(me.waitForText("这件很显气质，约会穿刚好"));
    ASSERT_TRUE(me.waitForTextContaining("签名："));
    me.settle();
    expectFirstRowBelowTheBar("her scene feed");
    ASSERT_TRUE(me.tapText("最新"));
    me.settle();
    ASSERT_TRUE(me.tapText("简约衬衫的五种搭法"));
    ASSERT_TRUE(me.waitForScreen("OmnibusDetailVC"));
    ASSERT_TRUE(me.waitForText("简约衬衫的五种搭法"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("GoddessHomeVC", "简约衬衫的五种搭法"));
    me.settle();

    openTheRankList("her rank list");
}

}  // namespace
}  // namespace journeys
