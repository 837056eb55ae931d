/*
 * Drives the search bar through a small nickname search and through the bare base class, each
 * pushed over a plain list as in real navigation. Typing, the return key and button taps are
 * simulated on the real controls, and scripted feed pages answer the requests. The checks then
 * read the bar's layout, the query that was sent, the rows in the table and the navigation stack.
 */
#include "ui/TNBaseSearchVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "ui/TNListScreenTestFixture.h"
#include "ui/TNTableViewCell.h"

namespace {

using listtest::Page;

class SearchRowCell : public TNTableViewCell {
public:
    using TNTableViewCell::TNTableViewCell;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return 50;
    }
};

}  // namespace

// bindTableCell looks the row class up by this name at run time, so the class must be registered
// before a screen binds it.
TN_REGISTER_TABLE_CELL(SearchRowCell, TNTableViewCell);

namespace {

// A nickname search that follows the base's contract.
class NicknameSearchVC : public TNBaseSearchVC {
public:
    void initializeView() override {
        bindTableCell("SearchRowCell", "CommonListModel");
        setSupportPullUp(true);
    }
    void viewDidLoad() override {
        // The base creates the clear button and the field that the overrides below use, so it
        // loads first.
        TNBaseSearchVC::viewDidLoad();
        initializeView();
    }
    std::string placeholdString() const override { return "搜索昵称"; }
    void textFieldDidChanged() override {
        // Hidden is the negation of "has text": "n" shows the button, and deleting that letter
        // hides it again.
        delButton()->setHidden(
            !GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(textField()->text()));
    }
    bool textFieldShouldReturn(sys::TextField& field) override {
        // Type 0 asks for the first page, so each press of the search key starts the results
        // afresh instead of adding to them.
        requestData(0);
        field.resignFirstResponder();
        return true;
    }
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override {
        // The shared feed task supplies the paging part; only the typed text is added here, read
        // from the field for each page that is asked for.
        HttpRequestTask task = listtest::feedTask(type, *tableViewModel(), weak_from_this());
        task.params->set("nickname", textField()->text());
        return task;
    }
};

class TNBaseSearchVCTest : public listtest::ListScreenTest {
protected:
    template <class Screen>
    std::shared_ptr<Screen> openOverAList() {
        // The list underneath gives the cancel button something to return to: popping the last
        // controller of a stack would do nothing.
        auto list = sys::ViewController::make<TNBaseTableViewController>();
        show(list);
        auto search = sys::ViewController::make<Screen>();
        list->navigationController()->pushViewController(search, false);
        loop().runUntilIdle();
        return search;
    }
};

TEST_F(TNBaseSearchVCTest, OpensWithTheSearchBarAndTheKeyboardUp) {
    const auto search = openOverAList<NicknameSearchVC>();
    EXPECT_TRUE(search->navigationItem()->hidesBackButton());
    const auto bar = search->navigationItem()->titleView();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame().height(), 44);
    const auto field = search->textField();
    EXPECT_EQ(field->placeholder(), "搜索昵称");
    EXPECT_EQ(field->returnKeyType(), sys::ReturnKeyType::Search);
    EXPECT_EQ(field->frame(), (sys::Rect{30, 0, 205, 30}));
    const auto box = field->superview();
    EXPECT_EQ(box->frame(), (sys::Rect{10, 7, 240, 30}));
    EXPECT_EQ(box->layer().borderWidth, 0.5);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(search->delButton()->frame(), (sys::Rect{212, 0, 30, 30}));
    EXPECT_TRUE(search->delButton()->isHidden());
    const auto cancel = std::dynamic_pointer_cast<sys::Button>(bar->findByText("取消"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->frame(), (sys::Rect{260, 0, 44, 44}));
}

TEST_F(TNBaseSearchVCTest, TheBaseAloneNeitherSearchesNorShowsTheClearButton) {
    const auto search = openOverAList<TNBaseSearchVC>();
    EXPECT_EQ(search->textField()->placeholder(), "搜索");
    // Sends the editing event as typing does, but the base's hook is empty and leaves the button
    // hidden.
    search->textField()->insertText("a");
    EXPECT_TRUE(search->delButton()->isHidden());
    search->textField()->pressReturn();
    loop().runUntilIdle();
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(TNBaseSearchVCTest, TypingShowsTheClearButtonAndTheSearchKeyLoadsTheFirstPage) {
    // Three items named after "neo" for cursor "0". The next cursor "0" means no further page, so
    // the table shows 3 rows and no load-more row although pull-up is on.
    feed.page("0", {3, "neo", "0"});
    const auto search = openOverAList<NicknameSearchVC>();
    const auto field = search->textField();
    field->insertText("n");
    EXPECT_FALSE(search->delButton()->isHidden());
    field->deleteBackward();
    EXPECT_TRUE(search->delButton()->isHidden());

    field->insertText("neo");
    field->pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    waitUntil([&] { return !search->isLoading(); });
    const auto request = feed.service.lastRequest();
    EXPECT_EQ(request.queryValue("nickname"), "neo");
    EXPECT_EQ(request.queryValue("nextpage"), "0");
    // The loading flag can drop before the table has reloaded, so the row count is read only after
    // the loop has run dry.
    loop().runUntilIdle();
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 3);

    // Clearing empties the field and hides the button; the results stay.
    search->delButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(search->delButton()->isHidden());
    EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 3);
}

TEST_F(TNBaseSearchVCTest, CancelClosesTheKeyboardAndLeavesInOneTap) {
    const auto search = openOverAList<NicknameSearchVC>();
    const auto navigation = search->navigationController();
    const auto cancel = std::dynamic_pointer_cast<sys::Button>(
        search->navigationItem()->titleView()->findByText("取消"));
    ASSERT_NE(cancel, nullptr);
    cancel->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(search->textField()->isFirstResponder());
    // The pop is animated; moving the test clock on by 1 lets it finish, and only the list is left
    // in the stack.
    clock().advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
