/*
 * Drives the feed against a local HTTP service. Each test signs in as a man (1) or a goddess (0),
 * sets the replies, opens the feed and checks its rows, the queries sent, the alerts and the
 * navigator's top screen. A reply has to be set before the action that requests it, and the loop
 * has to run before the outcome is read.
 */
#include "feeds/EssenceListVC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chat/SmsListVC.h"
#include "feeds/EssenceAssistantCell.h"
#include "feeds/EssenceListModel.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/NineListCell.h"
#include "feeds/OmnibusDetailVC.h"
#include "feeds/OmnibusListCell.h"
#include "homes/GoddessManagerView.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "ui/TNListModel.h"

namespace {

// The sample entries use type 1 for an omnibus, 2 for an offer and 3 for a nine-cell post; type 4
// is one the feed has no row for.
constexpr const char* kOmnibus =
    R"({"type": 1, "content": {"jid": "7", "title": "通勤一周", "photo": "http://127.0.0.1:9/o.jpg"}})";
constexpr const char* kNinePost =
    R"({"type": 3, "content": {"fid": "4", "uid": "2003", "title": "九件单品",
        "goods": [{"gid": "1", "img": "http://127.0.0.1:9/1.jpg"}]}})";
constexpr const char* kUnknown = R"({"type": 4, "content": {"jid": "8"}})";

// The timeout travels as text: "300" makes a running offer, which shows 299 right after parsing,
// and "0" one that has ended on arrival.
std::string offer(const std::string& timeout) {
    return R"({"type": 2, "content": {"uid": "2001", "nickname": "苏小暖", "timeout": ")" +
           timeout + R"(", "title": "限时搭配"}})";
}

// The next and time values are the two cursors that the request for the following page sends back.
std::string page(const std::string& entries, const std::string& next = "0",
                 const std::string& time = "1700") {
    return R"({"errCode": 200, "data": {"nextpage": ")" + next + R"(", "time": ")" + time +
           R"(", "list": [)" + entries + "]}}";
}

class EssenceListVCTest : public feeds_test::ScreenTest {
protected:
    void SetUp() override {
        feeds_test::ScreenTest::SetUp();
        // Statistics have a configured host of their own, so it is pointed at the test service
        // too; events() then reads the hits on /c.html.
        sys::Config::shared().setForTesting("statistics_host", service.baseUrl());
        service.reply("GET", "/c.html", "ok", 200, "text/plain");
    }
    std::shared_ptr<EssenceListVC> openFeed(const std::string& reply) {
        // The reply is set before the push, because loading the view already requests the first
        // page.
        service.reply("GET", EssenceListVC::kPath, reply);
        auto feed = sys::ViewController::make<EssenceListVC>();
        navigator->pushViewController(feed, false);
        settle();
        return feed;
    }
    static std::shared_ptr<sys::TableViewCell> rowAt(EssenceListVC& feed, std::int64_t row) {
        // Asking the data source directly builds the row whether or not the table has it on
        // screen. Building the second-to-last row can also request another page if the model has
        // more data.
        return feed.cellForRowAtIndexPath(*feed.tableView(), sys::IndexPath::forRow(row, 0));
    }
    static double heightAt(EssenceListVC& feed, std::int64_t row) {
        return feed.heightForRowAtIndexPath(*feed.tableView(), sys::IndexPath::forRow(row, 0));
    }
    void tap(EssenceListVC& feed, std::int64_t row) {
        // The tap enters through the table's selection method, so the way from there to the feed's
        // own handler is tested as well.
        feed.didSelectRowAtIndexPath(*feed.tableView(), sys::IndexPath::forRow(row, 0));
        settle();
    }
    std::vector<std::string> events() {
        std::vector<std::string> tags;
        // A hit without a tag still adds an empty string, so the size equals the number of hits.
        for (const auto& hit : service.requests("GET", "/c.html"))
            tags.push_back(hit.queryValue("tag").value_or(""));
        return tags;
    }
};

TEST_F(EssenceListVCTest, EveryEntryGetsTheRowOfItsTypeAndUnknownOnesAnEmptyHiddenRow) {
    signIn(1);
    const auto feed = openFeed(
        page(std::string(kOmnibus) + "," + offer("300") + "," + kNinePost + "," + kUnknown));
    // The unknown entry stays in the model, so row numbers match positions in the reply.
    EXPECT_EQ(feed->tableViewModel()->modelItemArray().size(), 4u);
    const auto omnibus = std::dynamic_pointer_cast<OmnibusListCell>(rowAt(*feed, 0));
    ASSERT_TRUE(omnibus);
    EXPECT_EQ(omnibus->titleLabel()->text(), "通勤一周");
    EXPECT_TRUE(std::dynamic_pointer_cast<EssenceAssistantCell>(rowAt(*feed, 1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<NineListCell>(rowAt(*feed, 2)));
    const auto unknown = rowAt(*feed, 3);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->isHidden());

    const auto& items = feed->tableViewModel()->modelItemArray();
    EXPECT_EQ(heightAt(*feed, 0), 385);
    EXPECT_EQ(heightAt(*feed, 1), 164);
    // The expected height comes from the cell's own calculation, with 320 taken as the table's
    // width.
    EXPECT_EQ(heightAt(*feed, 2), *NineListCell::cellHeight(items[2], 320));
    EXPECT_EQ(heightAt(*feed, 3), 0);
    tap(*feed, 3);
    EXPECT_EQ(navigator->topViewController(), feed) << "an unknown entry does nothing";
}

TEST_F(EssenceListVCTest, PagesSendBothCursorsAndAPublishedPostReloadsFromTheTop) {
    signIn(1);
    const auto feed = openFeed(page(kOmnibus, "2", "1700"));
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "nextpage"), "0");
    // No reply has come yet, so there is no time cursor to send.
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "time"), "");
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "token"), kToken);
    // This one-post reply serves the next two requests: as the second page it extends the list
    // from 1 entry to 2, and on the reload it replaces the list, leaving 1 instead of 3.
    service.reply("GET", EssenceListVC::kPath, page(kNinePost));
    feed->requestData(1);
    settle();
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "nextpage", 1), "2");
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "time", 1), "1700");
    EXPECT_EQ(feed->tableViewModel()->modelItemArray().size(), 2u);

    // The list is scrolled down first, so the offset of 0 can be put down to the notification. It
    // is read before settle(), which shows that the jump does not wait for the reply.
    feed->tableView()->setContentOffset({0, 300});
    sys::NotificationCenter::defaultCenter().post(NOTI_NINEGOODSCHANGED);
    EXPECT_EQ(feed->tableView()->contentOffset().y, 0);
    settle();
    EXPECT_EQ(sent("GET", EssenceListVC::kPath, "nextpage", 2), "0");
    EXPECT_EQ(feed->tableViewModel()->modelItemArray().size(), 1u);
}

TEST_F(EssenceListVCTest, AManOpensOmnibusesAndRunningOffersOnly) {
    signIn(1);
    // With this answer the chat gate lets the man through, so the callback in startChatWithOffer
    // runs.
    service.reply("GET", "/api/relation/check_follow",
                  R"({"errCode": 200, "data": {"user_status": "1", "msg": ""}})");
    service.reply("GET", EssenceListVC::kStartChatPath, R"({"errCode": 200, "data": {}})");
    const auto feed = openFeed(page(std::string(kOmnibus) + "," + offer("0") + "," + offer("300")));
    tap(*feed, 0);
    const auto detail = std::dynamic_pointer_cast<OmnibusDetailVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->jid(), "7");
    // Back to the feed, so that the taps below start from it and the last screen check sees what
    // they opened.
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();

    tap(*feed, 1);
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), EssenceListVC::kEndedMessage);
    alerts[0]->pressButtonAtIndex(0);
    // This fixes the order in startChatWithOffer: the ended check returns before the click is
    // reported.
    EXPECT_TRUE(events().empty()) << "an ended offer raises nothing";

    tap(*feed, 2);
    ASSERT_TRUE(loop().runUntil([&] { return events().size() == 2; }));
    // Each event is a request of its own: they may reach the service in either order.
    std::vector<std::string> raised = events();
    std::sort(raised.begin(), raised.end());
    EXPECT_EQ(raised, (std::vector<std::string>{"home_class_click", "home_class_success"}));
    // Either hit will do here, since both events carry the uid of the same offer.
    EXPECT_EQ(service.requests("GET", "/c.html")[0].queryValue("uid"), "2001");
    EXPECT_TRUE(std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController()));
    EXPECT_EQ(sent("GET", EssenceListVC::kStartChatPath, "uid"), "2001");
    // The type is the feed's kChatPermissionType, handed on by the gate.
    EXPECT_EQ(sent("GET", "/api/relation/check_follow", "type"), "3");
}

TEST_F(EssenceListVCTest, AGoddessIsLedToApplyOrToCompleteHerProfile) {
    signIn(0);
    // A status other than "1" selects the alert about the incomplete profile.
    service.reply("GET", EssenceListVC::kCheckPath, R"({"errCode": 200, "data": {"status": "0"}})");
    const auto feed = openFeed(page(offer("300")));
    tap(*feed, 0);
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), EssenceListVC::kIncompleteMessage);
    // A screen she opened over the feed meanwhile, which showed the tab bar.
    navigator->presentViewController(sys::ViewController::make<sys::ViewController>(), false);
    // The view is made visible first; otherwise the isHidden check below could pass without the
    // feed having done anything.
    GoddessManagerView::sharedInstance()->setHidden(false);
    alerts[0]->pressButtonWithTitle("完善资料");
    // The view is hidden in the dismissal's completion, so the clock has to pass the transition
    // before the result is read.
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), kGoddessID);
    EXPECT_FALSE(navigator->presentedViewController()) << "what the feed presented closes";
    EXPECT_TRUE(GoddessManagerView::sharedInstance()->isHidden());
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();

    // The same row is tapped again with the other status, which now leads to the question about
    // applying.
    service.reply("GET", EssenceListVC::kCheckPath, R"({"errCode": 200, "data": {"status": "1"}})");
    // The empty data object means the lookup succeeds but yields no user to chat with.
    service.reply("GET", "/api/user/get_userinfo", R"({"errCode": 200, "data": {}})");
    tap(*feed, 0);
    alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), EssenceListVC::kApplyQuestion);
    alerts[0]->pressButtonWithTitle("确定");
    settle();
    EXPECT_EQ(sent("GET", "/api/user/get_userinfo", "uid"), "31");
    // Time moves on before the last check, so that a screen opened with a short delay would be
    // noticed too.
    clock().advance(2);
    loop().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), feed) << "an empty record opens nothing";
}

}  // namespace
