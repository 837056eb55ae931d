/*
 * Runs a typical feed screen against a scripted service and checks paging, refreshing, failures,
 * the reply cache and cancellation. Pages are stored by cursor: a reply gives a number of items, a
 * name prefix and the next cursor, so the rows show which page they came from. Where a test must
 * look at a half-finished load it holds the service's reply, checks the screen, then releases it.
 * Most tests wait for the loading flag to fall and then run the loop dry, because the table
 * reloads after the model has changed.
 */
#include "ui/TNBaseTableViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "ui/CommonModelItem.h"
#include "ui/DoubleTableViewVC.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"
#include "ui/TNGetMoreCell.h"
#include "ui/TNListModel.h"
#include "ui/TNListScreenTestFixture.h"
#include "ui/TNTableViewCell.h"

namespace {

using listtest::Page;

constexpr double kRowHeight = 60;

// Gives an empty name for a null item or one of another class, so a wrong item fails a comparison
// instead of crashing the test.
std::string nameOf(const std::shared_ptr<TNModelItem>& item) {
    const auto common = std::dynamic_pointer_cast<CommonModelItem>(item);
    return common ? common->name() : "";
}

class FeedRowCell : public TNTableViewCell {
public:
    using TNTableViewCell::TNTableViewCell;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kRowHeight;
    }
    // Puts the item's name in the label, so a test can tell from the cell which item it was given.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        textLabel()->setText(nameOf(item));
    }
};

// A cell class that answers no height.
class PlainRowCell : public TNTableViewCell {
public:
    using TNTableViewCell::TNTableViewCell;
};

}  // namespace

// Both classes are bound by name only, through FeedScreen's cellClass.
TN_REGISTER_TABLE_CELL(FeedRowCell, TNTableViewCell);
TN_REGISTER_TABLE_CELL(PlainRowCell, TNTableViewCell);

namespace {

// A feed screen as the subsystems write them.
class FeedScreen : public TNBaseTableViewController {
public:
    void viewDidLoad() override {
        // The base creates the table first. cellClass and cache are read right after it, so a test
        // must set them before the view loads.
        TNBaseTableViewController::viewDidLoad();
        bindTableCell(cellClass, "CommonListModel");
        setSupportPullDown(true);
        setSupportPullUp(true);
        setSupportCache(cache);
    }
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override {
        return listtest::feedTask(type, *tableViewModel(), weak_from_this());
    }
    void TNBaseTableViewControllerRequestStart() override { ++starts; }
    void TNBaseTableViewControllerRequestSuccess() override {
        // Items come from the model and rows from the table, so the two numbers show whether the
        // hook runs before or after the reload.
        itemsSeenBySuccessHook = tableViewModel()->modelItemArray().size();
        rowsSeenBySuccessHook = tableView()->numberOfRowsInSection(0);
        // Asks while the finished request is still being handled, to see that such a call is
        // dropped.
        if (askAgainOnSuccess) requestData(0);
    }
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath&) override {
        selected.push_back(nameOf(item));
    }

    std::string cellClass = "FeedRowCell";
    bool cache = false;
    bool askAgainOnSuccess = false;
    int starts = 0;
    std::size_t itemsSeenBySuccessHook = 0;
    // Starts at -1 so that a hook that never ran differs from one that saw 0 rows.
    std::int64_t rowsSeenBySuccessHook = -1;
    std::vector<std::string> selected;
};

// A screen that handles its failures itself.
class QuietFeedScreen : public FeedScreen {
public:
    // True hands failures to the method below, and the error text is then not shown by the base.
    bool implementsRequestFailedWithError() const override { return true; }
    void TNBaseTableViewControllerRequestFailedWithError(const sys::Error& error) override {
        errors.push_back(error);
    }
    std::vector<sys::Error> errors;
};

class TNBaseTableViewControllerTest : public listtest::ListScreenTest {
protected:
    template <class Screen = FeedScreen>
    std::shared_ptr<Screen> openFeed(bool cache = false) {
        auto screen = sys::ViewController::make<Screen>();
        // Set before show, because loading the view reads it.
        screen->cache = cache;
        show(screen);
        return screen;
    }
    // Loads the first page and waits until its rows are laid out.
    void loadFirstPage(FeedScreen& screen) {
        screen.requestData(0);
        waitUntil([&] { return !screen.isLoading(); });
        loop().runUntilIdle();
    }
    static std::int64_t rows(FeedScreen& screen) {
        return screen.tableView()->numberOfRowsInSection(0);
    }
    static std::size_t items(FeedScreen& screen) {
        return screen.tableViewModel()->modelItemArray().size();
    }
    // Lays out the row (asking the screen for its cell) and returns that cell.
    static std::shared_ptr<sys::TableViewCell> buildRow(FeedScreen& screen, std::int64_t row) {
        const auto table = screen.tableView();
        // Forces the layout of this one row, which makes the table ask the screen for its cell and
        // may thereby start the prefetch.
        table->layoutRowsInRect(table->rectForRowAtIndexPath({0, row}));
        return table->cellForRowAtIndexPath({0, row});
    }
};

TEST_F(TNBaseTableViewControllerTest, BuildsAPlainTableOverTheWholeView) {
    const auto screen = openFeed();
    const auto table = screen->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frame(), screen->view()->bounds());
    EXPECT_EQ(table->style(), sys::TableViewStyle::Plain);
    EXPECT_FALSE(table->showsVerticalScrollIndicator());
    EXPECT_EQ(table->separatorStyle(), sys::TableViewCellSeparatorStyle::None);
    // Flexible width is 2 and flexible height is 16, together 18.
    EXPECT_EQ(table->autoresizingMask(), 18u);
    // The screen has several base classes, so the cast picks the address of its data source part,
    // the one the table holds.
    EXPECT_EQ(table->dataSource().get(), static_cast<sys::TableViewDataSource*>(screen.get()));
    // Pull-down: the header lies directly above the content.
    const auto header = screen->refreshHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->superview(), table);
    EXPECT_EQ(header->frame().maxY(), 0);
    EXPECT_EQ(header->frame().width(), table->frame().width());
    // Off and on again must bring back the same header, not a second one.
    screen->setSupportPullDown(false);
    EXPECT_EQ(header->superview(), nullptr);
    screen->setSupportPullDown(true);
    EXPECT_EQ(screen->refreshHeaderView(), header);
    EXPECT_EQ(header->superview(), table);
}

TEST_F(TNBaseTableViewControllerTest, APageWithMorePagesEndsInTheLoadMoreRow) {
    // 20 items named a0 to a19, with "p2" as the cursor of the next page.
    feed.page("0", {20, "a", "p2"});
    const auto screen = openFeed();
    loadFirstPage(*screen);

    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(screen->starts, 1);
    ASSERT_EQ(rows(*screen), 21);
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), kRowHeight);
    // Row 20 is the load-more row and has that cell's own height, not the 60 of an item row.
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 20}).height(), 35);
    const auto first = buildRow(*screen, 0);
    EXPECT_EQ(first->textLabel()->text(), "a0");
    EXPECT_EQ(first->frame().width(), screen->tableView()->frame().width());
    const auto last = buildRow(*screen, 20);
    // The screen hands out its one load-more cell, not a reused item cell.
    EXPECT_EQ(last, screen->getMoreCell());
    EXPECT_EQ(screen->getMoreCell()->label()->text(), "上拉加载更多");
}

TEST_F(TNBaseTableViewControllerTest, AnEmptyListOrTheLastPageHasNoLoadMoreRow) {
    struct Case {
        Page page;
        std::int64_t rows;
    };
    // The first case has a next page but no items; the others have items and end the list, once
    // with "0" and once with an empty cursor. None may show an extra row.
    for (const Case& c : {Case{{0, "a", "p2"}, 0}, Case{{3, "a", "0"}, 3}, Case{{3, "a", ""}, 3}}) {
        SCOPED_TRACE(c.page.nextpage + " " + std::to_string(c.page.count));
        feed.page("0", c.page);
        const auto screen = openFeed();
        loadFirstPage(*screen);
        EXPECT_EQ(rows(*screen), c.rows);
    }
}

TEST_F(TNBaseTableViewControllerTest, TheSecondToLastItemAsksForTheNextPageOnce) {
    feed.page("0", {20, "a", "p2"});
    feed.page("p2", {20, "b", "p3"});
    const auto screen = openFeed();
    loadFirstPage(*screen);
    // Held from here on, so the next page stays pending while the screen's state is examined.
    feed.service.hold("GET", listtest::kFeedPath);

    // 17 + 2 is 19, not the 20 items loaded, so this row asks for nothing; row 18 does.
    buildRow(*screen, 17);
    EXPECT_FALSE(screen->isLoading());
    buildRow(*screen, 18);
    EXPECT_TRUE(screen->isLoading());
    EXPECT_TRUE(screen->getMoreCell()->isLoading());
    EXPECT_EQ(screen->getMoreCell()->label()->text(), "正在加载数据");
    // Built again while the page loads: nothing more.
    screen->tableView()->setContentOffset({0, 0});
    buildRow(*screen, 18);
    // Exactly one request has reached the service, although row 18 was built twice.
    waitUntil([&] { return feed.service.waiting("GET", listtest::kFeedPath) == 1; });

    // A refresh, by code or by a pull, while the next page loads is dropped.
    screen->requestData(0);
    screen->tableView()->setContentOffset({0, 0});
    screen->tableView()->beginDrag();
    // Longer than the 70 that starts a refresh in the pull test below, so it is the running load
    // that blocks it.
    screen->tableView()->dragBy(0, 80);
    screen->tableView()->endDrag();
    EXPECT_EQ(screen->refreshHeaderView()->state(), EGORefreshTableHeaderView::kNormal);

    feed.service.release("GET", listtest::kFeedPath);
    waitUntil([&] { return !screen->isLoading(); });
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2"}));
    // One start for each request that was sent; the dropped refreshes do not count.
    EXPECT_EQ(screen->starts, 2);
    EXPECT_EQ(items(*screen), 40u);
    EXPECT_EQ(screen->tableViewModel()->nextPage(), "p3");
    EXPECT_FALSE(screen->getMoreCell()->isLoading());
    // 40 items and a load-more row, as the cursor is now "p3".
    EXPECT_EQ(rows(*screen), 41);
}

TEST_F(TNBaseTableViewControllerTest, TappingTheLoadMoreRowAsksForTheNextPage) {
    feed.page("0", {1, "a", "p2"});
    feed.page("p2", {1, "b", "0"});
    const auto screen = openFeed();
    loadFirstPage(*screen);
    // One item: no prefetch; only the row asks.
    ASSERT_EQ(rows(*screen), 2);
    EXPECT_EQ(requestCount(), 1u);
    // Row 1 is the load-more row, just after the only item.
    screen->tableView()->selectRow({0, 1});
    waitUntil([&] { return !screen->isLoading(); });
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2"}));
    loop().runUntilIdle();
    // Still 2 rows, but now both are items: the second page ended the list and took the load-more
    // row away.
    EXPECT_EQ(rows(*screen), 2);

    screen->tableView()->selectRow({0, 0});
    EXPECT_EQ(screen->selected, (std::vector<std::string>{"a0"}));
    // The tap is reported once and leaves no row selected.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
}

TEST_F(TNBaseTableViewControllerTest, APullRefreshesAndTheReplyEndsTheHeadersLoading) {
    feed.page("0", {5, "a", "0"});
    const auto screen = openFeed();
    loadFirstPage(*screen);
    // The new page is shorter and has another prefix, so 5 rows mean the old list and 2 the
    // refreshed one.
    feed.page("0", {2, "c", "0"});
    feed.service.hold("GET", listtest::kFeedPath);

    const auto table = screen->tableView();
    table->beginDrag();
    table->dragBy(0, 70);
    table->endDrag();
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->refreshHeaderView()->state(), EGORefreshTableHeaderView::kLoading);
    // The table keeps 60 of extra space at the top while loading, so the header stays in view
    // after the finger lifts.
    EXPECT_EQ(table->contentInset().top, 60);
    // A refresh of a list that shows items shows no full-screen spinner; the old rows stay.
    EXPECT_TRUE(screen->loadingView()->isHidden());
    EXPECT_EQ(rows(*screen), 5);

    feed.service.release("GET", listtest::kFeedPath);
    waitUntil([&] { return !screen->isLoading(); });
    loop().runUntilIdle();
    EXPECT_EQ(rows(*screen), 2);
    EXPECT_EQ(screen->refreshHeaderView()->state(), EGORefreshTableHeaderView::kNormal);
    // The reply closes that space again through the header's finished-loading call.
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_FALSE(screen->refreshHeaderView()->lastUpdatedLabel()->text().empty());
}

TEST_F(TNBaseTableViewControllerTest, TheFirstLoadOfAnEmptyListShowsTheSpinner) {
    feed.page("0", {3, "a", "0"});
    // Without the hold the spinner could come and go before it is checked.
    feed.service.hold("GET", listtest::kFeedPath);
    const auto screen = openFeed();
    screen->requestData(0);
    EXPECT_FALSE(screen->loadingView()->isHidden());
    feed.service.release("GET", listtest::kFeedPath);
    waitUntil([&] { return !screen->isLoading(); });
    EXPECT_TRUE(screen->loadingView()->isHidden());
}

TEST_F(TNBaseTableViewControllerTest, TheSuccessHookSeesTheItemsBeforeTheTableReloads) {
    feed.page("0", {4, "a", "0"});
    const auto screen = openFeed();
    screen->askAgainOnSuccess = true;
    loadFirstPage(*screen);
    EXPECT_EQ(screen->itemsSeenBySuccessHook, 4u);
    // The model already has its 4 items while the table still shows its old count of 0.
    EXPECT_EQ(screen->rowsSeenBySuccessHook, 0);
    // The request asked for from the hook was dropped.
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(TNBaseTableViewControllerTest, AFailureShowsTheErrorTextUnlessTheScreenHandlesIt) {
    // No page is scripted, so the service refuses the request with its error text.
    const auto screen = openFeed();
    loadFirstPage(*screen);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器忙"}));
    EXPECT_EQ(rows(*screen), 0);
    EXPECT_FALSE(screen->isLoading());

    const auto quiet = openFeed<QuietFeedScreen>();
    loadFirstPage(*quiet);
    // The screen receives both the text and the code of the failure.
    EXPECT_EQ(quiet->errors, (std::vector<sys::Error>{{"服务器忙", 500}}));
    clock().advance(1.1);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(TNBaseTableViewControllerTest, AFailedRefreshShowsTheCachedReplyWithoutPaging) {
    feed.page("0", {20, "a", "p2"});
    const auto screen = openFeed(true);
    loadFirstPage(*screen);
    // The reply is written to the cache in the background; the next screen could miss the file
    // without this wait.
    TNListReplyCache::sharedInstance().waitUntilIdle();

    // Another screen of the class, once the service fails.
    feed.clear();
    const auto again = openFeed(true);
    loadFirstPage(*again);
    // The cached rows do not hide the failure: its text is shown as well.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器忙"}));
    EXPECT_EQ(items(*again), 20u);
    // 20 rows and not 21: the cached reply names "p2", but paging is off for it, so there is no
    // load-more row and no prefetch.
    EXPECT_EQ(rows(*again), 20);
    EXPECT_FALSE(again->tableViewModel()->hasMoreData());

    // Without the cache nothing shows.
    const auto uncached = openFeed(false);
    loadFirstPage(*uncached);
    EXPECT_EQ(rows(*uncached), 0);
}

TEST_F(TNBaseTableViewControllerTest, AFailedNextPageKeepsTheItemsAndTheCursorForARetry) {
    feed.page("0", {20, "a", "p2"});
    // The cache is on to show that a failed next page does not fall back to the cached first page.
    const auto screen = openFeed(true);
    loadFirstPage(*screen);
    TNListReplyCache::sharedInstance().waitUntilIdle();

    screen->requestData(1);  // "p2" has no page: the service refuses it
    waitUntil([&] { return !screen->isLoading(); });
    loop().runUntilIdle();
    EXPECT_EQ(items(*screen), 20u);
    EXPECT_EQ(nameOf(screen->tableViewModel()->modelItemArray().back()), "a19");
    // The cursor survived the failure, so the load-more row is still there to tap.
    EXPECT_EQ(rows(*screen), 21);
    EXPECT_FALSE(screen->getMoreCell()->isLoading());

    feed.page("p2", {5, "b", "0"});
    screen->tableView()->selectRow({0, 20});
    waitUntil([&] { return !screen->isLoading(); });
    // "p2" twice: the retry asks for the page that failed, not for the first one again.
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2", "p2"}));
    EXPECT_EQ(items(*screen), 25u);
}

TEST_F(TNBaseTableViewControllerTest, CachedRepliesBelongToTheSignedInUserUntilLogout) {
    signIn("7");
    feed.page("0", {3, "mine", "0"});
    loadFirstPage(*openFeed(true));
    // The file must be on disk before its existence is checked.
    TNListReplyCache::sharedInstance().waitUntilIdle();
    const auto sevensFile = TNListReplyCache::pathForName("FeedScreen");
    EXPECT_TRUE(std::filesystem::exists(sevensFile));
    EXPECT_EQ(sevensFile.filename().string().size(), 32u);

    // Another account on the same device never sees user 7's list.
    signIn("8");
    // The screen name is the same, so it is the signed-in user that changes the path.
    EXPECT_NE(TNListReplyCache::pathForName("FeedScreen"), sevensFile);
    feed.clear();
    const auto other = openFeed(true);
    // The request fails, and user 8 has no cached reply to fall back on, hence 0 rows.
    loadFirstPage(*other);
    EXPECT_EQ(rows(*other), 0);

    UserCenter::sharedInstance().logout();
    TNListReplyCache::sharedInstance().removeAll();
    TNListReplyCache::sharedInstance().waitUntilIdle();
    // User 7's file is gone too, although user 8 was the last one signed in.
    EXPECT_FALSE(std::filesystem::exists(sevensFile));
}

// A page answered after the session that asked for it ended fills neither the list nor the
// reply cache of whoever is signed in now.
TEST_F(TNBaseTableViewControllerTest, APageOfAnEndedSessionFillsNothing) {
    // Each case brings something that happens while the page is pending, and tells in stands
    // whether the session, and so the page, is still valid afterwards.
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn("8"); })) {
        SCOPED_TRACE(c.name);
        signIn("7");
        // Cleared for each case, or a file left by an earlier one would pass for a newly cached
        // reply.
        TNListReplyCache::sharedInstance().removeAll();
        TNListReplyCache::sharedInstance().waitUntilIdle();
        feed.page("0", {3, "mine", "0"});
        feed.service.hold("GET", listtest::kFeedPath);
        const auto screen = openFeed(true);
        screen->requestData(0);
        // The request must be with the service before the session changes; otherwise it could go
        // out in the new session.
        waitUntil([&] { return feed.service.waiting("GET", listtest::kFeedPath) == 1; });
        c.meanwhile();
        feed.service.release("GET", listtest::kFeedPath);
        // Waits for the network and not for the screen's loading flag, so that a reply the screen
        // ignores has arrived as well.
        waitUntil([&] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); });
        loop().runUntilIdle();
        TNListReplyCache::sharedInstance().waitUntilIdle();
        // A page that stands gives 3 rows and a file; a dropped one gives neither.
        EXPECT_EQ(rows(*screen), c.stands ? 3 : 0);
        EXPECT_EQ(std::filesystem::exists(TNListReplyCache::pathForName("FeedScreen")), c.stands);
        // The dropped page leaves the screen free to ask again in the session now.
        EXPECT_FALSE(screen->isLoading());
        // Counted beforehand, so the check below proves that exactly one new request went out.
        const auto asked = feed.service.requests("GET", listtest::kFeedPath).size();
        screen->requestData(0);
        waitUntil([&] { return !screen->isLoading(); });
        loop().runUntilIdle();
        EXPECT_EQ(feed.service.requests("GET", listtest::kFeedPath).size(), asked + 1);
        EXPECT_EQ(rows(*screen), 3);
    }
}

TEST_F(TNBaseTableViewControllerTest, AReplyThatIsNoPropertyListKeepsTheEarlierFile) {
    feed.page("0", {2, "a", "0"});
    loadFirstPage(*openFeed(true));
    // A valid JSON answer, but its null has no place in a property list, so this reply cannot be
    // written to the cache.
    feed.service.reply("GET", listtest::kFeedPath,
                       R"({"errCode":200,"data":{"nextpage":null,"list":[{"id":"x"}]}})");
    loadFirstPage(*openFeed(true));
    TNListReplyCache::sharedInstance().waitUntilIdle();
    const auto kept = TNListReplyCache::load(TNListReplyCache::pathForName("FeedScreen"));
    ASSERT_TRUE(kept);
    // 2 items are those of the first reply; the second had only one.
    EXPECT_EQ((*kept)["data"]["list"].count(), 2u);
}

TEST_F(TNBaseTableViewControllerTest, ACellClassWithoutAHeightGivesRowsOfHeightZero) {
    feed.page("0", {2, "a", "0"});
    // Made by hand, as openFeed would load the view before the cell class could be changed.
    auto screen = sys::ViewController::make<FeedScreen>();
    screen->cellClass = "PlainRowCell";
    show(screen);
    loadFirstPage(*screen);
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), 0);
    // The 2 rows exist but take no space, so the content has no height at all.
    EXPECT_EQ(screen->tableView()->contentSize().height, 0);
}

TEST_F(TNBaseTableViewControllerTest, TheBaseScreenAsksForNothing) {
    const auto screen = sys::ViewController::make<DoubleTableViewVC>();
    show(screen);
    // With no request to send, the call must not leave the screen marked as loading.
    screen->requestData(0);
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(TNBaseTableViewControllerTest, ALeavingScreenCancelsItsPendingPage) {
    feed.page("0", {2, "a", "0"});
    feed.service.hold("GET", listtest::kFeedPath);
    auto screen = sys::ViewController::make<FeedScreen>();
    // Loads the view without showing the screen, so no window or navigation stack keeps it and the
    // reset below destroys it.
    screen->view();
    screen->requestData(0);
    // The request has to be under way, or there would be nothing to cancel.
    waitUntil([&] { return feed.service.waiting("GET", listtest::kFeedPath) == 1; });
    // Captured only from here, so the single line found comes from the destruction of the screen.
    sys::Log::Capture log;
    screen.reset();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Task canceled"}));
    // Lets the held reply go after the screen has been destroyed, so the service is not left
    // holding it.
    feed.service.release("GET", listtest::kFeedPath);
}

}  // namespace
