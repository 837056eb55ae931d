/*
 * Drives the list of users who like a goods against a fake service, checking which page markers it
 * sends and which profile page a tapped row opens. A test registers its canned reply first,
 * because opening the list already triggers a load. After that, recorded requests are read back
 * for the paging checks, and simulated taps go through the real view hierarchy for the navigation
 * checks. The service, navigator and clock come from the shared base fixture.
 */
#include "goods/catalogue/GoodsFavUserListVC.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCatalogueTest.h"
#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/TableView.h"

namespace {

class GoodsFavUserListVCTest : public GoodsCatalogueTest {
protected:
    std::shared_ptr<GoodsFavUserListVC> open() {
        auto list = sys::ViewController::make<GoodsFavUserListVC>();
        // The gid has to be set before the push, since showing the list sends the first request
        // and sentPage expects "g7" in it.
        list->setGid("g7");
        navigator->pushViewController(list, false);
        settle();
        return list;
    }
    std::string sentPage(std::size_t index) {
        const auto request = service.requests("GET", GoodsFavUserListVC::kPath).at(index);
        EXPECT_EQ(request.queryValue("gid"), "g7");
        // A request without the marker reads as "(none)", so a missing parameter can't pass for
        // the first page's "0".
        return request.queryValue("nextpage").value_or("(none)");
    }
    // A finger on the row's middle.
    void tapRow(const GoodsFavUserListVC& list, std::int64_t row) {
        const auto cell = list.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        // Converting to a null view gives window coordinates, which is what the simulated tap
        // works in.
        const sys::Rect frame = cell->convertRect(cell->bounds(), nullptr);
        tapAt({frame.midX(), frame.midY()});
        loop().runUntilIdle();
    }
};

TEST_F(GoodsFavUserListVCTest, AFirstPageAlwaysStartsFromTheTop) {
    // The first page says a second follows; the second is the last.
    service.reply("GET", GoodsFavUserListVC::kPath, [](const testing::RecordedRequest& request) {
        // A request for "0" is answered with marker "2", and the request for "2" with "0", which
        // ends the list.
        const bool first = request.queryValue("nextpage") == "0";
        return testing::FakeReply{.body = R"({"errCode": 200, "data": {"nextpage": ")" +
                                          std::string(first ? "2" : "0") + R"(", "list": [
                      {"uid": "1003", "nickname": "周野", "sex": "1"}]}})"};
    });
    auto list = open();
    EXPECT_EQ(list->title(), "喜欢这件的");
    list->requestData(1);
    settle();
    list->requestData(0);
    settle();
    // Opening, loading the next page and reloading make three requests, with markers 0, 2 and 0.
    ASSERT_EQ(service.requests("GET", GoodsFavUserListVC::kPath).size(), 3u);
    EXPECT_EQ(sentPage(0), "0");
    EXPECT_EQ(sentPage(1), "2");
    EXPECT_EQ(sentPage(2), "0");
}

TEST_F(GoodsFavUserListVCTest, AManOpensHisPageAnyoneElseAGoddesssPage) {
    service.reply("GET", GoodsFavUserListVC::kPath,
                  R"({"errCode": 200, "data": {"nextpage": "0", "list": [
                      {"uid": "1003", "nickname": "周野", "sex": "1"},
                      {"uid": "2004", "nickname": "林夕", "sex": "0"},
                      {"uid": "3005", "nickname": "阿遥", "sex": "2"}]}})");
    auto list = open();
    list->tableView()->layoutIfNeeded();
    struct Case {
        std::int64_t row;
        std::string uid;
        bool man;
    };
    // The third row has sex "2", which shows that every value other than 1 leads to the goddess
    // page, not just 0.
    for (const Case& c : {Case{0, "1003", true}, Case{1, "2004", false}, Case{2, "3005", false}}) {
        tapRow(*list, c.row);
        // The push has to finish its transition before the top page is checked and popped for the
        // next row.
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto page = std::dynamic_pointer_cast<UserProfileVC>(navigator->topViewController());
        ASSERT_TRUE(page) << c.uid;
        EXPECT_EQ(page->uid(), c.uid);
        EXPECT_EQ(std::dynamic_pointer_cast<NormalUserProfileVC>(page) != nullptr, c.man) << c.uid;
        EXPECT_EQ(std::dynamic_pointer_cast<GoddessProfileVC>(page) != nullptr, !c.man) << c.uid;
        navigator->popToViewController(list, false);
    }
}

}  // namespace
