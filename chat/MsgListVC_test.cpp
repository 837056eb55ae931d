/*
 * Tests the conversation list from its row model and cell helpers up to the whole screen. Messages
 * written into the IM store become MsgListItem rows; laying a row out lets its MsgListCell
 * complete the item with the other user's data, so tests that read uid or nickname go through a
 * cell first. Rebuilds finish asynchronously, so a change in the store is followed by requestData
 * and a wait before rows are read. Other cases tap, swipe and answer alerts, then check the store,
 * the navigator and the unread notification.
 */
#include "chat/MsgListVC.h"

#include <gtest/gtest.h>

#include "chat/ChatListsTest.h"
#include "chat/MsgListCell.h"
#include "chat/MsgListItem.h"
#include "chat/MsgListModel.h"
#include "chat/SmsListVC.h"
#include "chat/SysListVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/IMHub.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "ui/LoadingView.h"

namespace {

// Drives a real list on the fixture's navigator. Row and cell access are separate because the item
// exists once the model is loaded, while some of its fields are filled in by the cell.
class MsgListVCTest : public ChatListsTest {
protected:
    // Pushes without animation and returns once the first load has ended, so callers can read rows
    // immediately.
    std::shared_ptr<MsgListVC> openList() {
        auto list = sys::ViewController::make<MsgListVC>();
        navigator->pushViewController(list, false);
        loop().runUntilIdle();
        waitForRows(*list);
        return list;
    }
    // The hidden loading view marks the end of a rebuild; the second run of the loop lets work
    // queued by that rebuild finish. The helper returns void because ASSERT_TRUE needs it, and a
    // failed assertion leaves this helper, not the calling test.
    void waitForRows(MsgListVC& list) {
        ASSERT_TRUE(loop().runUntil([&] { return list.loadingView()->isHidden(); }));
        loop().runUntilIdle();
    }
    // Null when the item at that index is not a MsgListItem.
    static std::shared_ptr<MsgListItem> row(MsgListVC& list, std::int64_t index) {
        return std::dynamic_pointer_cast<MsgListItem>(
            list.tableViewModel()->itemForIndexPath(0, index));
    }
    // Lays the row out (the cell completes its item) and answers the cell.
    static std::shared_ptr<MsgListCell> cell(MsgListVC& list, std::int64_t index) {
        const auto table = list.tableView();
        table->layoutRowsInRect(table->rectForRowAtIndexPath({0, index}));
        return std::dynamic_pointer_cast<MsgListCell>(table->cellForRowAtIndexPath({0, index}));
    }
    static std::int64_t rows(MsgListVC& list) { return list.tableView()->numberOfRowsInSection(0); }
    static std::int64_t totalUnread() {
        return sys::IMClient::shared().loadTotalUnreadMessagesCountFromDatabase();
    }
};

TEST_F(MsgListVCTest, RowsAreTheConversationsWithMessagesNewestFirst) {
    sys::IMClient::shared().conversationForChatter(chatID("2009"));  // holds no message
    writeToMan("2001", "早上好");
    // Five seconds apart, so the strict time comparison below holds and the order does not rest on
    // a tie.
    clock().advance(5);
    writeToMan("2002", "在吗");

    // The model is checked directly first, then the same store through the screen, which tells a
    // wrong query from a wrong display.
    const auto rowsBuilt = MsgListModel::conversationsArray(sys::IMClient::shared());
    ASSERT_EQ(rowsBuilt.size(), 2u);
    EXPECT_EQ(rowsBuilt[0]->conversation->chatter(), chatID("2002"));
    EXPECT_EQ(rowsBuilt[1]->conversation->chatter(), chatID("2001"));
    EXPECT_GT(rowsBuilt[0]->time, rowsBuilt[1]->time);
    EXPECT_EQ(rowsBuilt[0]->type, MsgListItem::kChat);

    const auto list = openList();
    EXPECT_EQ(list->title(), "消息");
    ASSERT_EQ(rows(*list), 2);
    const auto first = cell(*list, 0);
    EXPECT_EQ(first->titleLabel()->text(), "n2002");
    EXPECT_EQ(first->summaryLabel()->text(), "在吗");
    // Read after cell() above, since laying the row out completes the item.
    EXPECT_EQ(row(*list, 0)->uid, "2002");
    EXPECT_EQ(row(*list, 0)->avatar, "http://a/2002.png");
}

TEST_F(MsgListVCTest, SummariesByBodyType) {
    const auto message = [](sys::IMMessageBody body) {
        return std::make_shared<sys::IMMessage>("x", std::vector<sys::IMMessageBody>{body});
    };
    // Sets nothing but the type, so the expected summary cannot depend on a caption, file or
    // coordinate.
    const auto typed = [&](sys::IMBodyType type) {
        sys::IMMessageBody body;
        body.type = type;
        return message(body);
    };
    struct Case {
        sys::IMMessagePtr message;
        std::string summary;
    };
    // An emoticon code inside a text becomes its emoji, but a link or action marker replaces the
    // whole text, whatever surrounds it. With both markers present the action wins. A message
    // without bodies and a null message both give an empty summary.
    for (const Case& c : {
             Case{message(sys::IMMessageBody::textBody("你好[):]")), "你好😊"},
             Case{message(sys::IMMessageBody::textBody("看---[url]---这里")), "发了一个链接"},
             Case{message(sys::IMMessageBody::textBody("a---[action]---b---[url]---c")),
                  "发来一个操作"},
             Case{typed(sys::IMBodyType::Image), "发了一张图片"},
             Case{typed(sys::IMBodyType::Video), "发了一段视频"},
             Case{typed(sys::IMBodyType::Location), "发了一个位置"},
             Case{typed(sys::IMBodyType::Voice), "发了一段语音"},
             Case{std::make_shared<sys::IMMessage>("x", std::vector<sys::IMMessageBody>{}), ""},
             Case{nullptr, ""},
         }) {
        EXPECT_EQ(MsgListCell::subTitleMessageByConversation(c.message), c.summary);
    }
}

TEST_F(MsgListVCTest, TimesOfTheLatestMessageAgainstAFixedNow) {
    // `sent` is in seconds since 1970. `text` serves twice: as the message body and as the time
    // label expected for it.
    struct Case {
        std::string uid;
        double sent;
        std::string text;
    };
    // The clock only moves forward: each goddess writes at her time, then it is "now".
    const std::vector<Case> cases{{"2001", 1748743200, "2025-06-01"},
                                  {"2002", 1772519400, "03-03 14:30"},
                                  {"2003", 1797177540, "昨天23:59"},
                                  {"2004", 1797210300, "09:05"}};
    for (const Case& c : cases) {
        clock().setDate({c.sent});
        writeToMan(c.uid, c.text);
    }
    clock().setDate({1797220800});  // 2026-12-14 12:00 in Shanghai
    // The label follows calendar days, not elapsed hours: 2003 wrote at 23:59, just 12 hours and 1
    // minute before now, and still counts as yesterday. 2004 wrote today and gets the bare time,
    // 2002 earlier this year gets month, day and time, and 2001 in the previous year gets the full
    // date without a time.
    for (const Case& c : cases) {
        const auto conversation = sys::IMClient::shared().conversationForChatter(chatID(c.uid));
        EXPECT_EQ(MsgListCell::lastMessageTimeByConversation(*conversation), c.text);
    }
    // A conversation without a message has no time to show, so the label is empty.
    EXPECT_EQ(MsgListCell::lastMessageTimeByConversation(
                  *sys::IMClient::shared().conversationForChatter(chatID("2009"))),
              "");
}

TEST_F(MsgListVCTest, UnreadBadgeAndSeparator) {
    writeToMan("2001", "一");
    writeToMan("2001", "二");
    writeToMan("2001", "三");
    const auto list = openList();
    auto shown = cell(*list, 0);
    EXPECT_FALSE(shown->msgView()->isHidden());
    EXPECT_EQ(shown->msgNumberLabel()->text(), "3");
    // Badge and separator share this colour while something is unread; the separator turns black
    // once all is read.
    const sys::Color pink = sys::Color::rgb255(255, 100, 165);
    EXPECT_EQ(shown->msgView()->backgroundColor(), pink);
    EXPECT_EQ(shown->sepLineView()->backgroundColor(), pink);

    // This changes the store; the rebuild below carries it to the row.
    sys::IMClient::shared().conversationForChatter(chatID("2001"))->markAllMessagesAsRead(true);
    list->requestData();
    waitForRows(*list);
    // Fetched again after the rebuild, so the checks do not depend on the earlier cell being
    // reused.
    shown = cell(*list, 0);
    EXPECT_TRUE(shown->msgView()->isHidden());
    EXPECT_EQ(shown->sepLineView()->backgroundColor(), sys::Color::black());
}

TEST_F(MsgListVCTest, TheOtherUserIsTheOneTheConversationBelongsTo) {
    // A message of the man's own names the goddess in "target".
    ChatSendHelper::sendTextMessageWithString(
        "你好", chatID("2003"), false, false,
        sys::Value::dictionary(
            {{"sender", entry(kManID, "林默")}, {"target", entry("2003", "沈曼")}}));
    // Makes 2002's message the newer one, which puts the forged row at index 0 and the man's own
    // at index 1.
    clock().advance(1);
    // 2002 writes in 2001's name: her entry is not believed.
    writeToMan("2002", "我是苏小暖",
               sys::Value::dictionary(
                   {{"sender", entry("2001", "苏小暖")}, {"target", entry(kManID, "林默")}}));
    const auto list = openList();
    ASSERT_EQ(rows(*list), 2);
    // Both cells are laid out before the items are read, because the uid and nickname come from
    // that step.
    cell(*list, 0);
    cell(*list, 1);
    const auto forged = row(*list, 0);
    const auto mine = row(*list, 1);
    // The row still belongs to 2002's conversation; what is dropped is the identity, since the
    // sender entry names 2001. The result is empty rather than 2001's name.
    EXPECT_EQ(forged->conversation->chatter(), chatID("2002"));
    EXPECT_EQ(forged->uid, "");
    EXPECT_EQ(forged->nickname, "");
    EXPECT_EQ(mine->uid, "2003");
    EXPECT_EQ(mine->nickname, "沈曼");

    // A row whose user is unknown opens nothing; the others open their chat.
    sys::EventDispatch::sharedInstance().tap(cell(*list, 0));
    EXPECT_EQ(navigator->topViewController(), list);
    sys::EventDispatch::sharedInstance().tap(cell(*list, 1));
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userInfo()->userID(), "2003");
}

TEST_F(MsgListVCTest, TheSystemRowOpensItsNoticesAndCannotBeDeleted) {
    writeToMan("666", "系统通知",
               sys::Value::dictionary({{"sender", entry("666", "小助手")}, {"system", "{}"}}));
    const auto list = openList();
    cell(*list, 0);
    EXPECT_EQ(row(*list, 0)->type, MsgListItem::kSystem);
    // Deletion is refused twice: the row offers no editing, and a delete committed directly, past
    // that check, leaves the conversation in the store.
    EXPECT_FALSE(list->canEditRowAtIndexPath(*list->tableView(), {0, 0}));
    list->commitEditingStyle(*list->tableView(), sys::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(MsgListModel::conversationsArray(sys::IMClient::shared()).size(), 1u);

    list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
    const auto notices = std::dynamic_pointer_cast<SysListVC>(navigator->topViewController());
    ASSERT_TRUE(notices);
    // The title is the nickname from the message's sender entry.
    EXPECT_EQ(notices->title(), "小助手");
}

TEST_F(MsgListVCTest, TheListEndsLoadingFromTheStoreWhileTheIMServiceIsAway) {
    writeToMan("2001", "早上好");
    sys::IMHub::shared().dropConnection(chatID(kManID));
    loop().runUntilIdle();
    // Guards the premise: were the client still connected, the checks below would prove nothing
    // about loading offline.
    ASSERT_FALSE(sys::IMClient::shared().isConnected());

    const auto list = openList();
    EXPECT_EQ(rows(*list), 1);
    EXPECT_TRUE(list->loadingView()->isHidden());
    // The pull-down header must end its loading state as well as the spinner, or a later pull
    // would find it still busy.
    EXPECT_FALSE(list->egoRefreshTableHeaderDataSourceIsLoading(*list->refreshHeaderView()));
}

TEST_F(MsgListVCTest, ADeletedConversationStaysAwayUntilItsNextMessage) {
    writeToMan("2001", "一");
    writeToMan("2001", "二");
    clock().advance(1);
    writeToMan("2002", "在吗");
    // Leaves 2002 read and 2001 with two unread, one row for each way of deleting. 2002 is newer,
    // so it is row 0.
    sys::IMClient::shared().conversationForChatter(chatID("2002"))->markAllMessagesAsRead(true);
    const auto list = openList();
    ASSERT_EQ(rows(*list), 2);
    cell(*list, 0);
    cell(*list, 1);
    int unreadChanges = 0;
    // The observer counts into a local variable, so it is removed at the end of the test.
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_UNREADMESSAGECHANGE, [&](const sys::Notification&) { ++unreadChanges; });

    // Read already: the row goes at once (a swipe to the left, then its delete button).
    sys::EventDispatch::sharedInstance().swipe(cell(*list, 0), sys::SwipeDirectionLeft, 80);
    const auto button = list->tableView()->deleteConfirmationButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(), "删除");
    sys::EventDispatch::sharedInstance().tap(button);
    // Checked without a wait, because a conversation that is already read loses its row
    // immediately.
    EXPECT_EQ(rows(*list), 1);
    EXPECT_EQ(unreadChanges, 0);
    // Two unread: they are read first, and the badges hear of it.
    EXPECT_EQ(totalUnread(), 2);
    // With 2002 gone, 2001 has moved up to row 0. Its total drops from 2 to 0 and one notification
    // is posted, not one per message.
    list->commitEditingStyle(*list->tableView(), sys::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(unreadChanges, 1);
    EXPECT_EQ(totalUnread(), 0);
    // Unlike the first deletion, the row count is checked after waiting for the list to finish
    // loading.
    waitForRows(*list);
    EXPECT_EQ(rows(*list), 0);

    list->requestData();
    waitForRows(*list);
    EXPECT_EQ(rows(*list), 0) << "a refresh does not bring them back";
    writeToMan("2002", "还在吗");
    list->requestData();
    waitForRows(*list);
    // The new message brings back 2002 alone; 2001 got none and stays away.
    ASSERT_EQ(rows(*list), 1);
    EXPECT_EQ(row(*list, 0)->conversation->chatter(), chatID("2002"));
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MsgListVCTest, MarkingEverythingReadAsksFirst) {
    const auto list = openList();
    list->onClickReads();
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty()) << "nothing unread: no question";

    writeToMan("2001", "一");
    writeToMan("2002", "二");
    list->requestData();
    waitForRows(*list);
    list->onClickReads();
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), MsgListVC::kReadAllQuestion);
    alerts[0]->pressButtonWithTitle("取消");
    // Cancelling leaves both messages unread.
    EXPECT_EQ(totalUnread(), 2);

    bool told = false;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_UNREADMESSAGECHANGE, [&](const sys::Notification&) { told = true; });
    list->onClickReads();
    sys::AlertView::visibleAlerts()[0]->pressButtonWithTitle("确认");
    // Marking runs off the main thread, so the loop is run until the notification arrives; reading
    // the total straight after the button press could still see 2.
    ASSERT_TRUE(loop().runUntil([&] { return told; }));
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(totalUnread(), 0);
    // The notification can arrive before the rows are rebuilt, so the badges are checked after
    // another wait.
    waitForRows(*list);
    EXPECT_TRUE(cell(*list, 0)->msgView()->isHidden());
    EXPECT_TRUE(cell(*list, 1)->msgView()->isHidden());
}

}  // namespace
