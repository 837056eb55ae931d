/*
 * Drives the people search against a fake service with two pages of results and checks the
 * requests sent, the rows shown and the profile opened. SetUp puts the page on the navigator;
 * searchFor() types and presses return, and pages() runs the loop until the answer has arrived.
 * Row counts and texts in the tests follow from what people() generates.
 */
#include "account/UserSearchVC.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "homes/PersonListCell.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "summon/SummonTest.h"
#include "ui/TNListModel.h"

namespace {

// A page of `count` people named from `first` on, then the cursor.
std::string people(int first, int count, const std::string& nextpage) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string uid = std::to_string(first + i);
        // The sex alternates with the row: people(100, 10, "10") starts with uid 100 and sex "0",
        // then uid 101 and sex "1".
        list += (list.empty() ? "" : ",") +
                (R"({"uid":")" + uid + R"(","nickname":"用户)" + uid + R"(","sex":")" +
                 std::to_string(i % 2) + R"(","city":"杭州","hobbies":"旅行"})");
    }
    return R"({"errCode":200,"errMsg":"","data":{"nextpage":")" + nextpage + R"(","list":[)" +
           list + "]}}";
}

class UserSearchVCTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        // The cursor picks the page. "0" gives ten people and the cursor "10"; any other cursor
        // gives three people and "0".
        service.reply("GET", UserSearchVC::kPath, [](const testing::RecordedRequest& request) {
            return testing::FakeReply{request.queryValue("nextpage") == "0" ? people(100, 10, "10")
                                                                            : people(200, 3, "0")};
        });
        search = sys::ViewController::make<UserSearchVC>();
        navigator->pushViewController(search, false);
        loop().runUntilIdle();
    }

    // Types the text and presses return; waits for the first page.
    void searchFor(const std::string& text) {
        search->textField()->setText(text);
        // std::bind copies its arguments unless told otherwise; std::ref passes the page's own
        // text field.
        pages(std::bind(&UserSearchVC::textFieldShouldReturn, search.get(),
                        std::ref(*search->textField())));
    }
    // Runs `ask` and waits for its page.
    template <class Ask>
    void pages(Ask ask) {
        // The count is taken before asking, because isLoading() alone could be false before the
        // request has even gone out. Waiting for both a new request and the end of loading
        // excludes that.
        const auto before = service.requests("GET", UserSearchVC::kPath).size();
        ask();
        ASSERT_TRUE(loop().runUntil([&] {
            return service.requests("GET", UserSearchVC::kPath).size() > before &&
                   !search->isLoading();
        }));
        loop().runUntilIdle();
    }
    std::vector<std::string> sentCursors() const {
        std::vector<std::string> cursors;
        for (const auto& r : service.requests("GET", UserSearchVC::kPath)) {
            // A request without a cursor appears as "?", so it fails the comparison instead of
            // being dropped from the list.
            cursors.push_back(r.queryValue("nextpage").value_or("?"));
        }
        return cursors;
    }

    std::shared_ptr<UserSearchVC> search;
};

TEST_F(UserSearchVCTest, ReturnSearchesFromTheFirstPageAndPagingFollowsTheCursor) {
    EXPECT_TRUE(service.requests("GET", UserSearchVC::kPath).empty()) << "nothing on opening";
    EXPECT_EQ(search->textField()->placeholder(), "输入用户昵称");
    searchFor("");
    EXPECT_EQ(service.lastRequest().queryValue("title"), "");
    EXPECT_EQ(search->tableViewModel()->modelItemArray().size(), 10u);

    // Type 1 asks for the page after the current one. It sends the "10" from the first reply and
    // appends, which makes 10 + 3 = 13 rows.
    pages([&] { search->requestData(1); });
    EXPECT_EQ(search->tableViewModel()->modelItemArray().size(), 13u);
    searchFor("用户1");
    EXPECT_EQ(service.lastRequest().queryValue("title"), "用户1");
    EXPECT_EQ(sentCursors(), (std::vector<std::string>{"0", "10", "0"}));
    EXPECT_EQ(search->tableViewModel()->modelItemArray().size(), 10u) << "a new search replaces";
}

TEST_F(UserSearchVCTest, TheClearButtonShowsWhileThereIsText) {
    // The test calls the change handler itself after setting the text, so it checks the handler
    // and not how typing reaches it.
    search->textField()->setText("林");
    search->textFieldDidChanged();
    EXPECT_FALSE(search->delButton()->isHidden());
    search->textField()->setText("");
    search->textFieldDidChanged();
    EXPECT_TRUE(search->delButton()->isHidden());
}

TEST_F(UserSearchVCTest, RowsShowThePersonAndOpenTheProfileOfTheGender) {
    searchFor("用户");
    search->tableView()->layoutIfNeeded();
    const auto goddessRow = std::dynamic_pointer_cast<PersonListCell>(
        search->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(goddessRow);
    // Row 0 is the first person of people(100, ...), so uid 100 with sex "0".
    EXPECT_EQ(goddessRow->nicknameLabel()->text(), "用户100");
    EXPECT_EQ(goddessRow->nicknameLabel()->textColor(), sys::Color::rgb255(255, 100, 165));
    EXPECT_EQ(goddessRow->hobLabel()->text(), "爱好：旅行");
    EXPECT_EQ(goddessRow->cityLabel()->text(), "杭州");
    EXPECT_EQ(search->tableView()->rectForRowAtIndexPath(sys::IndexPath::forRow(1, 0)).height(),
              80);

    struct Case {
        std::int64_t gender;
        bool goddessPage;
    };
    // The rows from the service only have gender 0 or 1, so the selection is called directly with
    // made-up people to cover -1 and 2 as well.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{-1, false}, Case{2, false}}) {
        auto person = std::make_shared<PeopleModelItem>();
        // Each case has its own id, "70", "71", "7-1" or "72", so a page left from an earlier case
        // would fail the uid check.
        person->setUserID("7" + std::to_string(c.gender));
        person->setGender(c.gender);
        search->TNBaseTableViewControllerItemSelected(person, sys::IndexPath::forRow(0, 0));
        const auto top = navigator->topViewController();
        EXPECT_EQ(std::dynamic_pointer_cast<GoddessProfileVC>(top) != nullptr, c.goddessPage)
            << c.gender;
        EXPECT_EQ(std::dynamic_pointer_cast<NormalUserProfileVC>(top) != nullptr, !c.goddessPage)
            << c.gender;
        EXPECT_EQ(std::dynamic_pointer_cast<UserProfileVC>(top)->uid(), person->userID());
        // Returns to the search page, so the next case starts from the same stack.
        navigator->popToViewController(search, false);
    }
}

}  // namespace
