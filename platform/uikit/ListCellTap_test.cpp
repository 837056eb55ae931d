/*
 * Drives taps, drags and swipes through the application's touch entry points and checks what a
 * table or collection view makes of them. The fixture puts a table in a key window, and a
 * recording object serves as both its data source and delegate, writing selections, deselections
 * and deletions to a log. Tests compare that log, the cells' highlight and the scroll offset after
 * each gesture. Touch points are taken from the list's current layout, so they stay right after
 * scrolling.
 */
#include "platform/uikit/ListCellTap.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using Log = std::vector<std::string>;

// Forty rows of 44 points; writes down what the table tells it.
class TappedRows : public TableViewDataSource, public TableViewDelegate {
public:
    // What the table reported, in order; tests compare it whole, so an extra or misplaced call
    // fails them.
    Log log;
    // These rows neither light up nor get selected, while the refused ones below do light up and
    // are turned down only when the finger lifts.
    std::set<std::int64_t> dark;        // may not light up
    std::set<std::int64_t> refused;     // willSelect answers none
    std::set<std::int64_t> withButton;  // a button in the cell
    std::set<std::int64_t> fixed;       // cannot be edited
    bool commits = false;               // offers swipe to delete
    int buttonTaps = 0;

    std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& p) override {
        auto cell = std::make_shared<TableViewCell>();
        cell->textLabel()->setText("row " + std::to_string(p.row));
        if (withButton.count(p.row)) {
            // In a 320-point wide row this covers x from 240 to 310, leaving the middle and left
            // of the row to the cell itself.
            auto button = View::make<Button>(Rect{240, 4, 70, 36});
            button->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++buttonTaps; });
            cell->contentView()->addSubview(button);
        }
        return cell;
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath& p) override {
        return !fixed.count(p.row);
    }
    // Only writes the deletion down. The row count stays at 40, so row numbers mean the same after
    // a delete.
    void commitEditingStyle(TableView&, TableViewCellEditingStyle style,
                            const IndexPath& p) override {
        if (style == TableViewCellEditingStyle::Delete)
            log.push_back("delete " + std::to_string(p.row));
    }
    bool implementsCommitEditingStyle() const override { return commits; }
    bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath& p) override {
        return !dark.count(p.row);
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        if (refused.count(p.row)) return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("select " + std::to_string(p.row));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("deselect " + std::to_string(p.row));
    }
};

// The window's events, as the desktop window delivers them, on a list below the bar.
class ListCellTapTest : public testing::SandboxTest {
protected:
    // The base fixture is set up first, and the loop is run at the end so that work queued by
    // showing the window and adding the table is done before a test touches anything.
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        table = std::make_shared<TableView>(Rect{0, 64, 320, 504});
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        loop().runUntilIdle();
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        window.reset();
        SandboxTest::TearDown();
    }

    Application& app() { return Application::shared(); }
    // The centre of a row on screen, as it shows now.
    Point rowCenter(std::int64_t row) {
        // The row's rectangle is in the table's coordinates; converting to no view gives the
        // window point that the touch calls take. For row 2 of the unscrolled table that is y = 64
        // + 2 * 44 + 22 = 174.
        const Rect r = table->rectForRowAtIndexPath({0, row});
        return table->convertPoint({r.midX(), r.midY()}, nullptr);
    }
    // Also false when the row has no cell at the moment, so tests that expect false on a visible
    // row rely on it being on screen.
    bool highlighted(std::int64_t row) {
        const auto cell = table->cellForRowAtIndexPath({0, row});
        return cell && cell->isHighlighted();
    }
    void tap(Point at) {
        app().touchDown(at);
        app().touchUp(at);
    }
    // A finger dragged by `dy` (or sideways by `dx`) in steps a frame apart.
    void drag(Point from, double dy, double dx = 0) {
        app().touchDown(from);
        moveAndLift(from, dy, dx);
    }
    // Split from drag so that a test can check the held state between the touch down and the first
    // move. Eight steps of 16 ms take 0.128 s, and a dy of -200 moves 25 points in each.
    void moveAndLift(Point from, double dy, double dx = 0) {
        Point p = from;
        for (int i = 0; i < 8; ++i) {
            clock().advance(0.016);
            p.x += dx / 8;
            p.y += dy / 8;
            app().touchMove(p);
        }
        app().touchUp(p);
    }
    // 80 points with no vertical part is well past kSwipeDistance (30) and meets the slant rule.
    void swipeLeft(std::int64_t row) { drag(rowCenter(row), 0, -80); }

    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<TappedRows> rows = std::make_shared<TappedRows>();
};

TEST_F(ListCellTapTest, ATapHighlightsTheRowWhileHeldThenSelectsIt) {
    app().touchDown(rowCenter(2));
    EXPECT_TRUE(highlighted(2));
    EXPECT_TRUE(rows->log.empty());
    // The move is hypot(4, 3) = 5 points from where the finger went down, which must still count
    // as a tap.
    app().touchMove({rowCenter(2).x + 4, rowCenter(2).y + 3});  // a finger is never quite still
    app().touchUp({rowCenter(2).x + 4, rowCenter(2).y + 3});
    EXPECT_FALSE(highlighted(2));
    EXPECT_EQ(rows->log, Log{"select 2"});
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // Selecting another row must report the old row's deselection first, then the new selection.
    tap(rowCenter(5));
    EXPECT_EQ(rows->log, (Log{"select 2", "deselect 2", "select 5"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 5}));
}

TEST_F(ListCellTapTest, ADragScrollsAndSelectsNothing) {
    const Point start = rowCenter(8);
    app().touchDown(start);
    EXPECT_TRUE(highlighted(8));
    // The row was lit on touch down; once the finger has wandered the highlight must go and no
    // selection may follow, even though the finger lifts normally.
    moveAndLift(start, -200);
    // The finger travels 200 points; the check asks for more than 150 because it does not depend
    // on the exact distance at which scrolling takes over.
    EXPECT_GT(table->contentOffset().y, 150);
    EXPECT_TRUE(rows->log.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());

    // A finger that wanders off the row on a list that cannot scroll is no tap either.
    table->setScrollEnabled(false);
    app().touchDown(rowCenter(10));
    // With scrolling off, nothing takes the touch away, so the cell sees the whole stroke. 60
    // points down is too far for a tap, and with no leftward part it is no swipe either.
    app().touchMove({rowCenter(10).x, rowCenter(10).y + 60});
    EXPECT_FALSE(highlighted(10));
    app().touchUp({rowCenter(10).x, rowCenter(10).y + 60});
    EXPECT_TRUE(rows->log.empty());
}

TEST_F(ListCellTapTest, TheTableAndItsDelegateDecideWhatATapSelects) {
    rows->dark = {1};
    rows->refused = {3};
    struct Case {
        const char* name;
        std::int64_t row;
        bool allowsSelection;
        bool editing;
        bool litWhileHeld;
        Log log;
    };
    // The highlight and the selection are checked separately, since a refusal by willSelect comes
    // only after the row has lit up.
    const Case cases[] = {
        {"plain row", 0, true, false, true, {"select 0"}},
        {"may not light up", 1, true, false, false, {}},
        {"willSelect refuses", 3, true, false, true, {}},
        {"selection off", 4, false, false, false, {}},
        {"editing", 4, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows->log.clear();
        // Both switches are set for every case, so none inherits them from the case before.
        table->setAllowsSelection(c.allowsSelection);
        table->setEditing(c.editing);
        app().touchDown(rowCenter(c.row));
        EXPECT_EQ(highlighted(c.row), c.litWhileHeld);
        app().touchUp(rowCenter(c.row));
        EXPECT_EQ(rows->log, c.log);
        // Left selected, this row would add a deselect entry to the log of a later case that
        // selects another.
        if (const auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, false);
    }
}

TEST_F(ListCellTapTest, AButtonInACellKeepsItsTap) {
    rows->withButton = {1};
    // Cells made before withButton was set have no button, so the table must ask for them again.
    table->reloadData();
    loop().runUntilIdle();
    const Point row = rowCenter(1);
    // The row's centre is at x = 160, so this lands at 275, the middle of the button's 240 to 310.
    tap({row.x + 115, row.y});  // on the button at the row's right end
    EXPECT_EQ(rows->buttonTaps, 1);
    EXPECT_TRUE(rows->log.empty());
    tap({row.x - 100, row.y});  // beside it the row takes the tap
    EXPECT_EQ(rows->buttonTaps, 1);
    EXPECT_EQ(rows->log, Log{"select 1"});
}

TEST_F(ListCellTapTest, ASwipeToTheLeftOffersTheDeleteButtonAndItsTapDeletes) {
    rows->commits = true;
    rows->fixed = {2};
    // Row 3 may be edited and the source commits edits, so this stroke should bring up the button
    // rather than select.
    swipeLeft(3);
    const auto button = table->deleteConfirmationButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(), "删除");
    const Rect onScreen = button->convertRect(button->bounds(), nullptr);
    // x = 300 is 20 points from the table's right edge; checking that the button covers it shows
    // that the tap below really hits the button.
    EXPECT_TRUE(onScreen.contains({300, rowCenter(3).y}));
    EXPECT_TRUE(rows->log.empty()) << "a swipe selects nothing";
    tap({300, rowCenter(3).y});
    EXPECT_EQ(rows->log, Log{"delete 3"});
    EXPECT_FALSE(table->deleteConfirmationButton());

    // Any other touch only puts the button away; a scroll does too.
    rows->log.clear();
    swipeLeft(4);
    ASSERT_TRUE(table->rowShowingDeleteConfirmation());
    // Row 6 would normally be selected by this tap; here the tap is spent on dismissing the
    // button, so the log must stay empty.
    tap(rowCenter(6));
    EXPECT_FALSE(table->deleteConfirmationButton());
    EXPECT_TRUE(rows->log.empty());
    swipeLeft(4);
    drag(rowCenter(8), -150);
    EXPECT_FALSE(table->deleteConfirmationButton());

    // A row that cannot be edited, a stroke to the right or down, a source that commits nothing.
    swipeLeft(2);
    // The distance is that of a left swipe, but dx is +80, and only a negative dx can pass the
    // swipe test.
    drag(rowCenter(5), 0, 80);
    EXPECT_FALSE(table->deleteConfirmationButton());
    rows->commits = false;
    // Row 5 is editable, so the only thing that stops the button this time is the source no longer
    // committing edits.
    swipeLeft(5);
    EXPECT_FALSE(table->deleteConfirmationButton());
    EXPECT_TRUE(rows->log.empty());
}

TEST_F(ListCellTapTest, ATapOnTheStatusBarScrollsTheListToItsTopUnlessABannerLiesOverIt) {
    table->setContentOffset({0, 300});
    // The point is above the table, which begins at y = 64, so no row can receive this tap.
    tap({160, 10});
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_TRUE(rows->log.empty());

    auto banner = std::make_shared<Window>(Rect{0, 0, 320, 20});
    // Covers the point tapped below at (160, 10), and the level set next places it with the status
    // bar.
    banner->setWindowLevel(Window::kLevelStatusBar);
    banner->setHidden(false);
    // Fills the whole banner, so a tap anywhere on it counts.
    auto button = View::make<Button>(banner->bounds());
    int bannerTaps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++bannerTaps; });
    banner->addSubview(button);
    table->setContentOffset({0, 300});
    tap({160, 10});
    EXPECT_EQ(bannerTaps, 1);
    // The banner used up the tap, so the list keeps the offset set just before.
    EXPECT_EQ(table->contentOffset().y, 300);
}

// Thirty items for a collection view, with a log of the selections. Refused items are turned down
// by shouldSelect, and the cells are dequeued, so the class must be registered under "cell" before
// the view asks for any.
class TappedItems : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    Log log;
    std::set<std::int64_t> refused;
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t) override { return 30; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
    bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        return !refused.count(p.row);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("select " + std::to_string(p.row));
    }
};

TEST_F(ListCellTapTest, ACollectionViewsItemsTakeTapsAndItsDragsScroll) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    // The insets leave 320 - 20 = 300 points across, room for two 145-point items, so thirty items
    // run far past the 504-point height and the grid can scroll.
    layout->setItemSize({145, 145});
    layout->setSectionInset({10, 10, 10, 10});
    auto grid = std::make_shared<CollectionView>(Rect{0, 64, 320, 504}, layout);
    grid->registerClass<CollectionViewCell>("cell");
    auto items = std::make_shared<TappedItems>();
    items->refused = {1};
    grid->setDataSource(items);
    grid->setDelegate(items);
    // Added after the table with the same frame, so it lies on top and receives the touches.
    window->addSubview(grid);
    loop().runUntilIdle();
    // Worked out anew on each call, so the point follows the content once the grid has scrolled.
    auto center = [&](std::int64_t item) {
        return grid->convertPoint(grid->layoutAttributesForItemAtIndexPath({0, item})->center(),
                                  nullptr);
    };

    app().touchDown(center(2));
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 2})->isHighlighted());
    app().touchUp(center(2));
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 2})->isHighlighted());
    tap(center(1));  // shouldSelect refuses
    EXPECT_EQ(items->log, Log{"select 2"});

    // As with the table, a drag must scroll and leave the log as it was.
    drag(center(4), -200);
    EXPECT_GT(grid->contentOffset().y, 150);
    EXPECT_EQ(items->log, Log{"select 2"});

    // With selection off an item must not even light up, and lifting the finger on it adds nothing
    // to the log.
    grid->setAllowsSelection(false);
    app().touchDown(center(6));
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 6})->isHighlighted());
    app().touchUp(center(6));
    EXPECT_EQ(items->log, Log{"select 2"});
}

}  // namespace
}  // namespace sys
