/*
 * Tests the list picker against a scripted service, and the text input screen that is used in the
 * same way. openPicker() starts the request, pushes the screen and waits for the entries, so a
 * test can tap rows directly. Each call of the completion adds one list of ids to `answers`, which
 * shows both what was chosen and how often the picker reported it.
 */
#include "account/InfoSelectTableVC.h"

#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "account/GenderSelectTableVC.h"
#include "account/PersonalInfoInputVC.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextView.h"

namespace {

// The third entry has no name on purpose: it must still take up a row, with empty text.
constexpr const char* kJobs =
    R"({"errCode": 200, "data": {"list": [{"id": "1", "name": "设计师"},
        {"id": "2", "name": "教师"}, {"id": "3"}]}})";

class PickerTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        // The app is launched before the reply is scripted; the tests request the list later, so
        // the reply is in place by then.
        launch();
        service.reply("GET", "/api/pub/job_list", kJobs);
    }

    // A picker whose list has arrived, pushed over the login screen.
    std::shared_ptr<InfoSelectTableVC> openPicker(std::int64_t selectionType = 0) {
        auto picker = InfoSelectTableVC::initWithInterface(
            "/api/pub/job_list", [this](const InfoSelectTableVC::Selection& selected) {
                std::vector<std::string> ids;
                for (const auto& item : selected) ids.push_back(item->infoID());
                answers.push_back(ids);
            });
        // The request is already under way here, but the type is read only when a row is tapped,
        // so setting it now is early enough.
        picker->setSelectionType(selectionType);
        push(picker);
        // Waiting for the entries alone is not enough for the row checks; running the loop until
        // idle afterwards also lets the table settle.
        EXPECT_TRUE(waitFor([&] { return picker->infoArray().size() == 3; }));
        loop().runUntilIdle();
        return picker;
    }

    static std::vector<std::string> rowTexts(InfoSelectTableVC& picker) {
        std::vector<std::string> texts;
        for (std::int64_t row = 0; row < picker.tableView()->numberOfRowsInSection(0); ++row) {
            const auto cell =
                picker.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(row, 0));
            texts.push_back(cell ? cell->textLabel()->text() : "<none>");
        }
        return texts;
    }

    static bool checked(InfoSelectTableVC& picker, std::int64_t row) {
        // A row without a cell counts as unchecked, so a false result alone does not prove that
        // the row exists.
        const auto cell = picker.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(row, 0));
        return cell && cell->accessoryType() == sys::TableViewCellAccessoryType::Checkmark;
    }

    std::vector<std::vector<std::string>> answers;
};

TEST_F(PickerTest, ListArrivesBeforeTheViewAndShowsInReplyOrder) {
    // The completion may be null as long as it is never needed; the picker tests it before
    // calling.
    auto picker = InfoSelectTableVC::initWithInterface("/api/pub/job_list", nullptr);
    ASSERT_TRUE(waitFor([&] { return picker->infoArray().size() == 3; }));
    EXPECT_FALSE(picker->isViewLoaded()) << "requested before it is shown";
    const auto request = lastRequest("GET", "/api/pub/job_list");
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.queryValue("s").has_value()) << "public parameters and signature";
    push(picker);
    loop().runUntilIdle();
    EXPECT_EQ(rowTexts(*picker), (std::vector<std::string>{"设计师", "教师", ""}));
    EXPECT_EQ(picker->title(), "") << "the caller titles it";
    EXPECT_EQ(GenderSelectTableVC().title(), "性别");
}

TEST_F(PickerTest, SingleSelectionAnswersOnceAndCloses) {
    const auto picker = openPicker();
    ASSERT_EQ(topScreen(), picker);
    picker->tableView()->selectRow(sys::IndexPath::forRow(1, 0));
    settle();
    EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_NE(topScreen(), picker) << "closed after the choice";

    // The choice lives in the picker object, so a new picker for the same path starts empty
    // although row 1 was chosen in the last one.
    const auto again = openPicker();
    EXPECT_TRUE(again->selectionArray().empty()) << "a second visit starts with nothing chosen";
    EXPECT_FALSE(checked(*again, 1));
}

TEST_F(PickerTest, MultipleSelectionAddsInTapOrderRemovesAndStays) {
    const auto picker = openPicker(1);
    // Row 2 holds id 3 and row 0 holds id 1. The first tap gives {3}, the second appends to give
    // {3, 1}, and the third removes 3 and leaves {1}.
    for (const std::int64_t row : {2, 0, 2}) {
        picker->tableView()->selectRow(sys::IndexPath::forRow(row, 0));
        loop().runUntilIdle();
    }
    settle();
    EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{"3"}, {"3", "1"}, {"1"}}));
    EXPECT_EQ(topScreen(), picker) << "multiple selection stays open";
    EXPECT_TRUE(checked(*picker, 0));
    EXPECT_FALSE(checked(*picker, 2));
}

TEST_F(PickerTest, FailedListIsSilentlyEmpty) {
    service.reply("GET", "/api/pub/star_list", R"({"errCode": 500, "errMsg": "服务出错"})");
    auto picker = InfoSelectTableVC::initWithInterface("/api/pub/star_list", nullptr);
    push(picker);
    // The list stays empty, so there is no change in it to wait for; the test waits until the
    // request has been seen and then settles, to give the error reply time to be handled.
    ASSERT_TRUE(waitFor([&] { return service.requests("GET", "/api/pub/star_list").size() == 1; }));
    settle();
    EXPECT_TRUE(picker->infoArray().empty());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(PickerTest, TextInputHandsBackTheTrimmedTextAndCloses) {
    struct Case {
        std::string typed;
        std::string handedBack;
    };
    // Blanks, tabs and line feeds go from both ends, while the space inside "a b" stays. Text of
    // blanks alone is handed back as an empty string.
    for (const Case& c : {Case{"  跑步\n", "跑步"}, Case{" \n\t ", ""}, Case{"a b", "a b"}}) {
        auto input = sys::Object::make<PersonalInfoInputVC>();
        input->setOriginalStr("旧的");
        // An optional tells "never called" from "called with empty text", which the second case
        // depends on. It is new for each case, so an earlier answer cannot pass for a later one.
        std::optional<std::string> received;
        input->setCallBack([&](const std::string& text) { received = text; });
        push(input);
        EXPECT_EQ(input->textView()->text(), "旧的");
        input->textView()->setText(c.typed);
        // Sends the bar button's action directly, which is what hands the text back and closes the
        // screen.
        input->navigationItem()->rightBarButtonItem()->sendAction();
        settle();
        EXPECT_EQ(received, c.handedBack) << c.typed;
        EXPECT_NE(topScreen(), input);
    }
}

}  // namespace
