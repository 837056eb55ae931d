/*
 * Drives a small grid screen against a scripted feed and checks layout, paging, the footer,
 * caching and the refresh header. Pages are scripted by cursor before a load: "0" asks for the
 * first page, and each page names the cursor of the next, where "0" or an empty string means there
 * is none. Tests open a screen, load a page, then build single cells or scroll to the end to
 * provoke the next request. The cursors the feed was asked for show whether a request was sent,
 * repeated or suppressed.
 */
#include "ui/TNBaseCollectionViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/RefreshFooter.h"
#include "ui/CommonModelItem.h"
#include "ui/TNCollectionViewCell.h"
#include "ui/TNListModel.h"
#include "ui/TNListScreenTestFixture.h"

namespace {

using listtest::Page;

// Records what the grid does to a cell: how often it was reloaded and the name it last showed. An
// item that is null or of another type leaves that name empty.
class FeedGridCell : public TNCollectionViewCell {
public:
    using TNCollectionViewCell::TNCollectionViewCell;
    static sys::Size cellSize() { return {145, 100}; }
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        ++reloads;
        const auto common = std::dynamic_pointer_cast<CommonModelItem>(item);
        shown = common ? common->name() : "";
    }
    int reloads = 0;
    std::string shown;
};

}  // namespace

// The grid creates its cells from a class name, so the class must be registered for "FeedGridCell"
// in the screen's constructor to resolve.
SYS_REGISTER_CLASS(FeedGridCell, TNCollectionViewCell);

namespace {

// A minimal concrete screen that gives the base its names, layout and requests and collects the
// names of selected items. Its pullUp and cache switches are read in viewDidLoad(), so changing
// them after the view has loaded has no effect.
class GridScreen : public TNBaseCollectionViewController {
public:
    GridScreen() {
        // The cell name has to be set this early because the base registers it while the view
        // loads.
        setCellName("FeedGridCell");
        setModelName("CommonListModel");
    }
    void viewDidLoad() override {
        // The base goes first: it creates the collection view to which the refresh header is
        // added.
        TNBaseCollectionViewController::viewDidLoad();
        setSupportPullDown(true);
        setSupportPullUp(pullUp);
        setSupportCache(cache);
    }
    void TNBaseCollectionViewControllerModifyLayout(
        sys::CollectionViewFlowLayout& layout) override {
        layout.setItemSize(FeedGridCell::cellSize());
        layout.setSectionInset({10, 10, 10, 10});
    }
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override {
        return listtest::feedTask(type, *collectionViewModel(), weak_from_this());
    }
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath&) override {
        selected.push_back(std::dynamic_pointer_cast<CommonModelItem>(item)->name());
    }

    bool pullUp = true;
    bool cache = false;
    std::vector<std::string> selected;
};

class TNBaseCollectionViewControllerTest : public listtest::ListScreenTest {
protected:
    std::shared_ptr<GridScreen> openGrid(bool pullUp = true, bool cache = false) {
        auto screen = sys::ViewController::make<GridScreen>();
        screen->pullUp = pullUp;
        screen->cache = cache;
        show(screen);
        return screen;
    }
    // Waits for the reply and then drains the loop, so the grid has settled when counts are read.
    // Settling can build the second-to-last cell, so another request may already be under way on
    // return.
    void load(GridScreen& screen, std::int64_t type) {
        screen.requestData(type);
        waitUntil([&] { return !screen.isLoading(); });
        loop().runUntilIdle();
    }
    static std::shared_ptr<sys::RefreshFooter> footerOf(const GridScreen& screen) {
        return sys::RefreshFooter::installedOn(*screen.collectionView());
    }
    static std::int64_t itemCount(GridScreen& screen) {
        return screen.collectionView()->numberOfItemsInSection(0);
    }
    // A cell off screen does not exist yet. Laying out the item's own rectangle makes the grid ask
    // its data source for it, with the same side effect as scrolling there: building the
    // second-to-last item can request the next page.
    static std::shared_ptr<FeedGridCell> buildItem(GridScreen& screen, std::int64_t item) {
        const auto grid = screen.collectionView();
        const auto frame = grid->layoutAttributesForItemAtIndexPath({0, item})->frame;
        grid->layoutItemsInRect(frame);
        return std::dynamic_pointer_cast<FeedGridCell>(grid->cellForItemAtIndexPath({0, item}));
    }
    // Scrolls to the end of the grid and pulls the footer into view.
    static void pullUpAtTheEnd(GridScreen& screen) {
        const auto grid = screen.collectionView();
        // Goes past the last regular offset by the footer's height and 5 points more, so the
        // footer is pulled completely into view.
        grid->scrollTo({0, grid->maximumContentOffset().y + sys::RefreshFooter::kHeight + 5});
    }
};

TEST_F(TNBaseCollectionViewControllerTest, BuildsTheGridWithItsCellClassAndLayout) {
    feed.page("0", {4, "a", "0"});
    const auto screen = openGrid();
    const auto grid = screen->collectionView();
    EXPECT_EQ(grid->frame(), screen->view()->bounds());
    EXPECT_TRUE(grid->alwaysBounceVertical());
    // 18 is flexible width (2) plus flexible height (16).
    EXPECT_EQ(grid->autoresizingMask(), 18u);
    EXPECT_EQ(grid->collectionViewLayout()->itemSize(), (sys::Size{145, 100}));
    load(*screen, 0);
    ASSERT_EQ(itemCount(*screen), 4);
    const auto cell = buildItem(*screen, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->shown, "a3");

    grid->selectItem({0, 1});
    EXPECT_EQ(screen->selected, (std::vector<std::string>{"a1"}));
}

TEST_F(TNBaseCollectionViewControllerTest, TheFooterSitsBelowTheGridWhileMorePagesExist) {
    struct Case {
        bool pullUp;
        std::string nextpage;
        bool footer;
    };
    // Two different cursors, "0" and the empty one, both mean that no page follows. The last case
    // has a next page but pull-up switched off, which alone is enough to keep the footer away.
    for (const Case& c : {Case{true, "p2", true}, Case{true, "0", false}, Case{true, "", false},
                          Case{false, "p2", false}}) {
        SCOPED_TRACE(c.nextpage + (c.pullUp ? " pull-up" : " no pull-up"));
        feed.page("0", {20, "a", c.nextpage});
        const auto screen = openGrid(c.pullUp);
        load(*screen, 0);
        EXPECT_EQ(footerOf(*screen) != nullptr, c.footer);
    }

    // A refresh that comes back with the last page takes the footer away.
    feed.page("0", {20, "a", "p2"});
    const auto screen = openGrid();
    load(*screen, 0);
    ASSERT_NE(footerOf(*screen), nullptr);
    feed.page("0", {3, "c", "0"});
    load(*screen, 0);
    EXPECT_EQ(footerOf(*screen), nullptr);
    // A refresh replaces the list: 3 items, not 20 + 3.
    EXPECT_EQ(itemCount(*screen), 3);
}

TEST_F(TNBaseCollectionViewControllerTest, TheSecondToLastItemAsksForTheNextPageOnce) {
    feed.page("0", {20, "a", "p2"});
    feed.page("p2", {4, "b", "0"});
    const auto screen = openGrid();
    load(*screen, 0);
    // Holding the reply keeps the screen loading, so the item can be built a second time while its
    // request is still open.
    feed.service.hold("GET", listtest::kFeedPath);

    // Item 17 is third from the end (17 + 2 is 19, not 20), so it asks for nothing; item 18 does.
    buildItem(*screen, 17);
    EXPECT_FALSE(screen->isLoading());
    buildItem(*screen, 18);
    EXPECT_TRUE(screen->isLoading());
    // Scrolling to the top and building item 18 again repeats the trigger. A single waiting
    // request shows that the second one was dropped.
    screen->collectionView()->setContentOffset({0, 0});
    buildItem(*screen, 18);
    waitUntil([&] { return feed.service.waiting("GET", listtest::kFeedPath) == 1; });

    feed.service.release("GET", listtest::kFeedPath);
    waitUntil([&] { return !screen->isLoading(); });
    loop().runUntilIdle();
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2"}));
    EXPECT_EQ(itemCount(*screen), 24);
    // Page "p2" names "0" as its successor, so the footer goes once its 4 items are in.
    EXPECT_EQ(footerOf(*screen), nullptr);
}

TEST_F(TNBaseCollectionViewControllerTest, PullingUpWhileAPageLoadsAsksForNothingMore) {
    feed.page("0", {20, "a", "p2"});
    feed.page("p2", {6, "b", "p3"});
    const auto screen = openGrid();
    load(*screen, 0);
    feed.service.hold("GET", listtest::kFeedPath);

    // Reaching the end asks for "p2" (item 18 shows); the pull that follows adds nothing.
    pullUpAtTheEnd(*screen);
    const auto footer = footerOf(*screen);
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_TRUE(screen->isLoading());
    // A direct request on top of the cell's and the footer's must be swallowed as well while "p2"
    // is still open.
    screen->requestData(1);
    waitUntil([&] { return feed.service.waiting("GET", listtest::kFeedPath) == 1; });

    feed.service.release("GET", listtest::kFeedPath);
    waitUntil([&] { return !screen->isLoading(); });
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2"}));
    // The footer stays because "p3" follows, but its spinner has to stop or it could not be pulled
    // again.
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(itemCount(*screen), 26);
}

TEST_F(TNBaseCollectionViewControllerTest, AFailedNextPageEndsTheFooterSoItCanBeRetried) {
    // Only the first page is scripted, so the feed refuses "p2". With 6 items the trigger is item
    // 4, which is visible without scrolling.
    feed.page("0", {6, "a", "p2"});
    const auto screen = openGrid();
    load(*screen, 0);  // the whole grid shows: item 4 asks for "p2", which is refused
    waitUntil([&] { return !screen->isLoading() && requestCount() == 2; });

    // The cells are already built, so this second request for "p2" comes from the footer. Each
    // refusal shows its own toast.
    pullUpAtTheEnd(*screen);
    waitUntil([&] { return !screen->isLoading(); });
    EXPECT_EQ(feed.cursorsAsked(), (std::vector<std::string>{"0", "p2", "p2"}));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器忙", "服务器忙"}));
    const auto footer = footerOf(*screen);
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(itemCount(*screen), 6);

    // Now the page exists, and the same pull brings 6 + 2 = 8 items.
    feed.page("p2", {2, "b", "0"});
    pullUpAtTheEnd(*screen);
    waitUntil([&] { return !screen->isLoading(); });
    loop().runUntilIdle();
    EXPECT_EQ(itemCount(*screen), 8);
}

TEST_F(TNBaseCollectionViewControllerTest, AFingerOnACellKeepsItsTapWhenTheNextPageArrives) {
    feed.page("0", {20, "a", "p2"});
    feed.page("p2", {4, "b", "0"});
    const auto screen = openGrid();
    load(*screen, 0);
    const auto grid = screen->collectionView();
    grid->layoutIfNeeded();
    const auto first = grid->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    // Converting to a null view gives window coordinates, which is what the touch needs.
    const sys::Point finger = first->convertRect(first->bounds(), nullptr).center();

    ASSERT_TRUE(sys::Application::shared().touchDown(finger));
    // Type 1 is the next page. It arrives while the finger is still down, so items 20 to 23 must
    // be inserted without replacing the touched cell.
    load(*screen, 1);
    ASSERT_EQ(itemCount(*screen), 24);
    // Compares addresses: an equal-looking cell made by a full reload would not do, as the touch
    // belongs to the old object.
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0}).get(), first.get())
        << "the cell on screen stays";
    sys::Application::shared().touchUp(finger);
    loop().runUntilIdle();
    EXPECT_EQ(screen->selected, (std::vector<std::string>{"a0"}));
}

TEST_F(TNBaseCollectionViewControllerTest, AFailedRefreshShowsTheCachedGridWithoutAFooter) {
    feed.page("0", {20, "a", "p2"});
    // This first screen serves just to fill the reply cache, which is switched on by the second
    // argument.
    load(*openGrid(true, true), 0);
    // The reply must be stored before the next screen looks for it.
    TNListReplyCache::sharedInstance().waitUntilIdle();

    // With no page scripted the refresh fails, so the 20 items below can come only from the cache.
    feed.clear();
    const auto screen = openGrid(true, true);
    load(*screen, 0);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器忙"}));
    EXPECT_EQ(itemCount(*screen), 20);
    // The cached page names "p2" as its successor, yet no footer may be offered for it.
    EXPECT_EQ(footerOf(*screen), nullptr);
}

TEST_F(TNBaseCollectionViewControllerTest, ACellClassNamedAfterTheViewLoadedIsNotUsed) {
    feed.page("0", {2, "a", "0"});
    auto screen = sys::ViewController::make<GridScreen>();
    // Clears the name set by the constructor before show() loads the view, so no class gets
    // registered; openGrid() would leave no chance to do this.
    screen->setCellName("");
    show(screen);
    screen->setCellName("FeedGridCell");
    load(*screen, 0);
    const auto grid = screen->collectionView();
    grid->layoutIfNeeded();
    const auto cell = grid->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    // The item still gets a cell, but a plain TNCollectionViewCell.
    EXPECT_EQ(std::dynamic_pointer_cast<FeedGridCell>(cell), nullptr);
}

TEST_F(TNBaseCollectionViewControllerTest, SwitchingPullDownOffDestroysTheHeader) {
    const auto screen = openGrid();
    // Holding the old header keeps it alive after the screen lets go. Its delegate can then be
    // checked, and the new header cannot turn up at the same address in the last comparison.
    const auto header = screen->refreshHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->superview(), screen->collectionView());
    screen->setSupportPullDown(false);
    EXPECT_EQ(screen->refreshHeaderView(), nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(header->delegate(), nullptr);
    screen->setSupportPullDown(true);
    EXPECT_NE(screen->refreshHeaderView(), header);
}

TEST_F(TNBaseCollectionViewControllerTest, BackPopsTheGridOffTheStack) {
    auto home = sys::ViewController::make<TNBaseViewController>();
    show(home);
    auto grid = sys::ViewController::make<GridScreen>();
    const auto navigation = home->navigationController();
    navigation->pushViewController(grid, false);
    ASSERT_EQ(navigation->topViewController(), grid);

    grid->back();
    EXPECT_EQ(navigation->topViewController(), home);
    // The stack changes at once, while the view stays in place until the transition time has
    // passed on the test clock.
    EXPECT_NE(grid->view()->superview(), nullptr) << "the grid slides away, animated";
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    EXPECT_EQ(grid->view()->superview(), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST(TNCollectionViewCellTest, SettingNoItemStillReloads) {
    auto cell = sys::View::make<FeedGridCell>();
    cell->setModelItem(std::make_shared<CommonModelItem>());
    cell->setModelItem(nullptr);
    EXPECT_EQ(cell->modelItem(), nullptr);
    // The null item counts too, so a reused cell gets the chance to clear what it showed.
    EXPECT_EQ(cell->reloads, 2);
    // cellSize() is static: the size in FeedGridCell hides the base's zero size and does not
    // override it.
    EXPECT_EQ(TNCollectionViewCell::cellSize(), (sys::Size{0, 0}));
}

}  // namespace
