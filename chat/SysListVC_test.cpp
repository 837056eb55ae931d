/*
 * Drives the notices screen from stored messages to cards, page opening and read marks, and checks
 * the card's parsing and layout on their own. Most cases write messages with notice(), push the
 * screen with open() and then look at the model, the table or the navigator. Work queued on the
 * loop has to be run before a result is checked, which is why open() and the load-more case run it
 * until idle.
 */
#include "chat/SysListVC.h"

#include <gtest/gtest.h>

#include "chat/ChatListsTest.h"
#include "chat/SysListCell.h"
#include "chat/SysListItem.h"
#include "chat/SysListModel.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "rewards/ShareModel.h"
#include "shell/QYWebShareVC.h"

namespace {

class SysListVCTest : public ChatListsTest {
protected:
    // Builds the JSON text that travels as a string inside the message's extension, with the
    // card's fields under "data". Only the arguments vary between notices; the time and the other
    // share fields are fixed.
    static std::string payload(const std::string& info, const std::string& link = "",
                               const std::string& img = "", const std::string& shareTitle = "") {
        return sys::Json::encode(sys::Value::dictionary(
            {{"data", sys::Value::dictionary({{"link", link},
                                              {"img", img},
                                              {"info", info},
                                              {"format_time", "12月14日"},
                                              {"share_title", shareTitle},
                                              {"share_img", "http://a/s.png"},
                                              {"share_info", "分享的话"},
                                              {"share_url", "http://a/share"}})}}));
    }
    // The system account sends a notice (or, with no payload, a plain message).
    void notice(const std::optional<std::string>& system) {
        sys::Value ext = sys::Value::dictionary({{"sender", entry("666", "小助手")}});
        // Without a payload the "system" key is left out altogether, which is the plain message
        // that counts as read but gives no card.
        if (system) ext.asDictionary()->set("system", sys::Value(*system));
        writeToMan("666", "通知", ext);
        // The clock moves on after each message, so consecutive notices are sent at different
        // times and newest first has one definite answer.
        clock().advance(1);
    }
    // Running the loop after the push lets the screen load and appear before the caller looks at
    // it.
    std::shared_ptr<SysListVC> open(const std::string& nickname = "小助手") {
        auto screen = SysListVC::create("666", nickname);
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    static std::shared_ptr<SysListModel> model(SysListVC& screen) {
        return std::dynamic_pointer_cast<SysListModel>(screen.tableViewModel());
    }
    // Reads the cards in model order; each item must be a SysListItem, as the cast is not checked.
    static std::vector<std::string> infos(SysListVC& screen) {
        std::vector<std::string> texts;
        for (const auto& item : screen.tableViewModel()->modelItemArray()) {
            texts.push_back(std::dynamic_pointer_cast<SysListItem>(item)->info);
        }
        return texts;
    }
};

TEST_F(SysListVCTest, CardsComeTwentyMessagesAtATimeNewestFirst) {
    // Notices 0 to 24 are sent, so the newest twenty run from 24 down to 5, and five older ones
    // are left for the second page.
    for (int i = 0; i < 25; ++i) notice(payload("第" + std::to_string(i) + "条"));
    const auto screen = open();
    const auto texts = infos(*screen);
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts.front(), "第24条");
    EXPECT_EQ(texts.back(), "第5条");
    EXPECT_TRUE(model(*screen)->hasMoreData());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 21) << "the load-more row";

    // The cards fill rows 0 to 19, so row 20 is the load-more row. Selecting it only queues the
    // load, hence the loop run before the count is checked.
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 20});
    loop().runUntilIdle();
    EXPECT_EQ(infos(*screen).size(), 25u);
    EXPECT_FALSE(model(*screen)->hasMoreData());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 25);
}

TEST_F(SysListVCTest, MessagesWithoutAPayloadCountButGiveNoCard) {
    for (int i = 0; i < 10; ++i) notice(payload("旧" + std::to_string(i)));
    // For i = 0, 3, 6, 9 and 12 there is no payload, so these fifteen messages give ten cards.
    for (int i = 0; i < 15; ++i) notice(i % 3 == 0 ? std::nullopt : std::optional(payload("新")));
    notice(std::string("not json"));
    notice(std::string("[1,2]"));
    notice(std::string("{}"));
    notice(std::string(R"({"data":"none"})"));
    const auto screen = open();
    // 20 newest: 3 unusable payloads, 5 without one, a card without data, 11 good.
    EXPECT_EQ(infos(*screen).size(), 12u);
    ASSERT_TRUE(model(*screen)->hasMoreData());
    // The second load asks for up to 40 messages and gets all 29. The nine old notices left over
    // from the first page raise the cards from 12 to 21.
    model(*screen)->loadMessages();
    EXPECT_EQ(infos(*screen).size(), 21u);
    EXPECT_FALSE(model(*screen)->hasMoreData()) << "all 29 messages read: no endless load-more";
    // The four odd payloads were sent last, so the one of them that gives a card stands in front,
    // with empty fields.
    const auto empty =
        std::dynamic_pointer_cast<SysListItem>(screen->tableViewModel()->modelItemArray().front());
    EXPECT_EQ(empty->info, "");
    EXPECT_EQ(empty->link, "");
}

TEST_F(SysListVCTest, NumbersInThePayloadReadAsText) {
    // Parses a card directly, without screen or message: numbers turn into their text, and a null
    // reads as an empty string.
    SysListItem item;
    item.parseData(TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
        {{"info", 12}, {"format_time", 3.5}, {"link", sys::Value::null()}})));
    EXPECT_EQ(item.info, "12");
    EXPECT_EQ(item.format_time, "3.5");
    EXPECT_EQ(item.link, "");
}

TEST_F(SysListVCTest, PictureAndLinkDecideTheCardsParts) {
    struct Case {
        std::string img, link;
        double photo, linkWidth;
    };
    // The first case has both picture and link, the second neither, so a missing part must
    // collapse to zero size and not leave a gap.
    for (const Case& c : {Case{"http://a/p.png", "http://a/page", 150, 35}, Case{"", "", 0, 0}}) {
        auto card = std::make_shared<SysListItem>();
        card->img = c.img;
        card->link = c.link;
        card->info = "一条很长的通知，说明这次活动的规则和时间，请仔细阅读。";
        const auto cell = std::dynamic_pointer_cast<SysListCell>(
            sys::Nib::loadNibNamed(SysListCell::kNibName).front());
        cell->setData(card);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->photoIVHeight(), c.photo);
        EXPECT_EQ(cell->linkIVWidth(), c.linkWidth);
        EXPECT_EQ(cell->photoIV()->frame().height(), c.photo);
        EXPECT_EQ(cell->linkIV()->frame().width(), c.linkWidth);
        EXPECT_GE(cell->contentLabel()->frame().minY(), c.photo);
        // The height worked out in advance for a row must equal where the laid-out card really
        // ends, or the table would cut the card or leave space under it.
        EXPECT_DOUBLE_EQ(SysListCell::cellHeight(card, 320).value(),
                         cell->infoView()->frame().maxY());
    }
}

TEST_F(SysListVCTest, ACardOpensOnlyWebPages) {
    const auto screen = open();
    // Each of these links must leave the notices screen on top; the last one stands for a card
    // without a link.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "qyjs://share", ""}) {
        auto card = std::make_shared<SysListItem>();
        card->link = link;
        screen->onClickSysListCellSubItem(card);
        EXPECT_EQ(navigator->topViewController(), screen) << link;
    }
    auto card = std::make_shared<SysListItem>();
    // The link and the four share fields all differ, so a value passed to the wrong setter shows
    // up below.
    card->link = "https://example.com/promo";
    card->share_title = "春装";
    card->share_info = "分享的话";
    card->share_img = "http://a/s.png";
    card->share_url = "http://a/share";
    screen->onClickSysListCellSubItem(card);
    const auto page = std::dynamic_pointer_cast<QYWebShareVC>(navigator->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->URL(), "https://example.com/promo");
    ASSERT_TRUE(page->model());
    EXPECT_EQ(page->model()->title(), "春装");
    EXPECT_EQ(page->model()->content(), "分享的话");
    EXPECT_EQ(page->model()->imageUrl(), "http://a/s.png");
    EXPECT_EQ(page->model()->linkUrl(), "http://a/share");
}

TEST_F(SysListVCTest, ShowingTheNoticesMarksThemReadOnce) {
    for (int i = 0; i < 3; ++i) notice(payload("通知"));
    int told = 0;
    // Added after the notices are sent, so nothing posted while they arrive is counted.
    sys::NotificationCenter::defaultCenter().addObserver(this, NOTI_UNREADMESSAGECHANGE,
                                                         [&](const sys::Notification&) { ++told; });
    const auto screen = open("");
    EXPECT_EQ(screen->title(), SysListVC::kDefaultTitle);
    EXPECT_EQ(screen->conversation()->unreadMessagesCount(), 0);
    EXPECT_EQ(told, 1);
    // The same screen appears a second time with nothing unread, so the count of posts must stay
    // at one.
    navigator->popViewControllerAnimated(false);
    navigator->pushViewController(screen, false);
    loop().runUntilIdle();
    EXPECT_EQ(told, 1);
    // The observer refers to a local counter, so it has to go before the test returns.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(SysListVC::create("", "x"), nullptr);
}

}  // namespace
