/*
 * Tests a collection view with a flow layout end to end: which items it asks for, how cells and
 * headers are reused, and how moves, batch updates, selection and reloads are reported. The
 * fixture installs one Items object as both data source and delegate; it dequeues cells from the
 * view that calls it and logs those calls, and the tests compare the logs. Expected positions
 * follow from the fixture's geometry, where line n of items starts at 10 + 288n. Cells exist only
 * after a layout, so tests that look at them first run the loop, reload or call layoutIfNeeded.
 */
#include "platform/uikit/CollectionView.h"

#include <gmock/gmock.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Nib.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A count of 0 marks a newly made cell and 1 a cell that went through the reuse pool once, which
// lets a test tell reuse from creation.
class CountingCell : public CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++reuses;
    }
};

// Plays both roles for the view. Its answers come from plain fields, so a test changes the content
// by assigning to them and then telling the view.
class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // One entry per section, so its length is the section count. The view has to be told with a
    // reload or an update after this changes.
    std::vector<std::int64_t> counts{100};
    // Paths in the order they were requested. Tests clear it before a scroll to see just the new
    // requests.
    std::vector<IndexPath> asked;
    // Moves and selections as text in call order, so one comparison checks both what was reported
    // and in which order.
    std::vector<std::string> events;
    // Items that refuse to be moved; empty at first, so everything can move.
    std::set<IndexPath> fixed;

    std::int64_t numberOfSectionsInCollectionView(CollectionView&) override {
        return static_cast<std::int64_t>(counts.size());
    }
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t s) override {
        // The index is unchecked: s must be below counts.size().
        return counts[s];
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        asked.push_back(p);
        return view.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
    bool canMoveItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        return !fixed.count(p);
    }
    // Records the move without touching counts, since a move inside one section leaves its size as
    // it was.
    void moveItemAtIndexPath(CollectionView&, const IndexPath& from, const IndexPath& to) override {
        std::ostringstream out;
        out << "move " << from << " to " << to;
        events.push_back(out.str());
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("select " + std::to_string(p.row));
    }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("deselect " + std::to_string(p.row));
    }
};

// Both ends are included: (4, 7) gives four paths, and a last below first gives none.
std::vector<IndexPath> itemsOfSection0(std::int64_t first, std::int64_t last) {
    std::vector<IndexPath> out;
    for (std::int64_t i = first; i <= last; ++i) out.push_back({0, i});
    return out;
}

// The goods grid: two 145 x 278 columns with 10-point insets and spacing on a 320-point view.
class CollectionViewTest : public testing::SandboxTest {
protected:
    // The layout is configured before the view is built on it, and the cell class is registered
    // before any layout can ask the data source for a cell.
    void SetUp() override {
        SandboxTest::SetUp();
        auto layout = std::make_shared<CollectionViewFlowLayout>();
        layout->setItemSize({145, 278});
        layout->setSectionInset({10, 10, 10, 10});
        view = std::make_shared<CollectionView>(Rect{0, 0, 320, 568}, layout);
        view->registerClass<CountingCell>("cell");
        view->setDataSource(items);
        view->setDelegate(items);
    }
    // Reads the slot from the layout, not from a cell, so it also works while a cell is being
    // dragged away from its slot. The item must exist, as the result is dereferenced.
    Point centerOf(std::int64_t item) {
        return view->layoutAttributesForItemAtIndexPath({0, item})->center();
    }
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Items> items = std::make_shared<Items>();
};

TEST_F(CollectionViewTest, AsksOnlyForVisibleItemsAndReusesCellsWhenScrolling) {
    loop().runUntilIdle();
    // Lines start at 10 and 298 and the view is 568 high, so two lines of two items show; the
    // third starts at 586.
    EXPECT_EQ(items->asked, itemsOfSection0(0, 3));
    std::set<CollectionViewCell*> first;
    for (const auto& cell : view->visibleCells()) first.insert(cell.get());

    items->asked.clear();
    // At 576 the second line (298 to 576) only touches the top edge and doesn't count as visible.
    // The lines at 586 and 874 do, which gives items 4 to 7.
    view->scrollTo({0, 576});
    EXPECT_EQ(items->asked, itemsOfSection0(4, 7));
    EXPECT_EQ(view->indexPathsForVisibleItems(), itemsOfSection0(4, 7));
    for (const auto& cell : view->visibleCells()) {
        // A matching address alone could be a new cell in freed memory; the reuse count of 1 rules
        // that out.
        EXPECT_TRUE(first.count(cell.get()));
        EXPECT_EQ(std::static_pointer_cast<CountingCell>(cell)->reuses, 1);
    }
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);

    // A rect asked for by a test shows its items too, until the content moves.
    view->layoutItemsInRect({0, 2000, 320, 10});
    EXPECT_NE(view->cellForItemAtIndexPath({0, 12}), nullptr);
    view->scrollTo({0, 580});
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 12}), nullptr);
}

TEST_F(CollectionViewTest, InteractiveMoveReportsWhereTheItemWent) {
    items->counts = {6};
    // Six items need 10 + 3 * 288 = 874 points, so at 900 every slot is on screen and has a cell.
    view->setFrame({0, 0, 320, 900});
    view->reloadData();
    auto moving = view->cellForItemAtIndexPath({0, 0});
    const Point slot3 = centerOf(3), slot5 = centerOf(5);

    ASSERT_TRUE(view->beginInteractiveMovementForItemAtIndexPath({0, 0}));
    // One movement runs at a time: a second begin is refused until the first is ended or
    // cancelled.
    EXPECT_FALSE(view->beginInteractiveMovementForItemAtIndexPath({0, 1}));
    view->updateInteractiveMovementTargetPosition(slot3);
    // The dragged cell is the same object throughout. During the drag the view already files it
    // under the index it hovers over.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 3}), moving);
    EXPECT_EQ(moving->center(), slot3);
    // This point is 20 left of and 5 below the centre of slot 5, still within that item's frame.
    // The cell therefore follows the finger exactly while its target index is 5.
    const Point between{slot5.x - 20, slot5.y + 5};
    view->updateInteractiveMovementTargetPosition(between);
    EXPECT_EQ(moving->center(), between);
    // The data source hears nothing while the drag goes on; ending it reports a single move from
    // the starting index to the last target, skipping the stop at slot 3.
    EXPECT_TRUE(items->events.empty());
    view->endInteractiveMovement();
    EXPECT_THAT(items->events, ElementsAre("move [0, 0] to [0, 5]"));
    EXPECT_EQ(moving->center(), slot5);

    // A cancelled move puts the item back and tells nobody.
    items->events.clear();
    auto second = view->cellForItemAtIndexPath({0, 1});
    ASSERT_TRUE(view->beginInteractiveMovementForItemAtIndexPath({0, 1}));
    view->updateInteractiveMovementTargetPosition(centerOf(2));
    view->cancelInteractiveMovement();
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 1}), second);
    EXPECT_EQ(second->center(), centerOf(1));
    EXPECT_TRUE(items->events.empty());

    items->fixed = {{0, 2}};
    // The data source's canMoveItemAtIndexPath is consulted before a movement starts.
    EXPECT_FALSE(view->beginInteractiveMovementForItemAtIndexPath({0, 2}));
}

TEST_F(CollectionViewTest, BatchUpdatesAreCheckedAndCompleteOnTheClock) {
    items->counts = {6};
    view->reloadData();
    auto third = view->cellForItemAtIndexPath({0, 2});
    bool finished = false;
    // The data source must already give the new count when the update is checked: 6 - 2 deleted +
    // 1 inserted = 5.
    items->counts = {5};
    view->performBatchUpdates(
        [&] {
            // Deletes use the old numbering and inserts the new one. Without items 0 and 1 the
            // other four become 0 to 3, so the new item lands at 4.
            view->deleteItemsAtIndexPaths({{0, 0}, {0, 1}});
            view->insertItemsAtIndexPaths({{0, 4}});
        },
        [&](bool done) { finished = done; });
    // Old item 2 keeps its cell and becomes item 0 at once, before the animation time has passed.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), third);
    EXPECT_FALSE(finished);
    // The completion waits for the test clock to cover the animation duration.
    clock().advance(ScrollView::kAnimationDuration);
    EXPECT_TRUE(finished);

    // The count stays at 5 although the delete below implies 4, so the update must be rejected.
    items->counts = {5};
    // A try block, not EXPECT_THROW, because the message is checked as well as the type.
    try {
        view->deleteItemsAtIndexPaths({{0, 0}});
        ADD_FAILURE() << "an uncounted delete went through";
    } catch (const std::logic_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("invalid number of items in section 0"));
    }
}

TEST_F(CollectionViewTest, TapSelectsOneItemAtATime) {
    view->layoutIfNeeded();
    EXPECT_TRUE(view->selectItem({0, 1}));
    EXPECT_TRUE(view->selectItem({0, 3}));
    // With single selection the old item is deselected before the new one is reported, and both
    // reach the delegate.
    EXPECT_THAT(items->events, ElementsAre("select 1", "deselect 1", "select 3"));
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(view->cellForItemAtIndexPath({0, 1})->isSelected());
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));

    // Selection by code scrolls the item into view and tells nobody.
    items->events.clear();
    view->selectItemAtIndexPath({0, 40}, false, CollectionViewScrollPosition::Top);
    EXPECT_EQ(view->contentOffset().y, 10 + 20 * 288.0);
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 40})->isSelected());
    EXPECT_TRUE(items->events.empty());
    // Valid rows are 0 to 99, so 100 is the first one out of range.
    EXPECT_THROW(view->selectItem({0, 100}), std::out_of_range);
}

TEST_F(CollectionViewTest, DequeueComesFromARegistration) {
    Nib::registerBuilder("CollectionViewTestHeader", [](Object*) {
        return std::vector<ViewPtr>{std::make_shared<CollectionReusableView>()};
    });
    // The width of 0 is ignored when scrolling vertically: the header below comes out 320 wide, as
    // wide as the view.
    view->collectionViewLayout()->setHeaderReferenceSize({0, 30});
    view->registerNibForSupplementaryViewOfKind("CollectionViewTestHeader",
                                                CollectionElementKindSectionHeader, "header");
    auto header = view->dequeueReusableSupplementaryViewOfKind(CollectionElementKindSectionHeader,
                                                               "header", {0, 0});
    EXPECT_EQ(header->reuseIdentifier(), "header");
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 30}));

    EXPECT_THROW(view->dequeueReusableCellWithReuseIdentifier("unknown", {0, 0}), std::logic_error);
    // Registrations are kept apart by kind: "cell" is known for cells but not for section headers,
    // so this dequeue throws.
    EXPECT_THROW(view->dequeueReusableSupplementaryViewOfKind(CollectionElementKindSectionHeader,
                                                              "cell", {0, 0}),
                 std::logic_error);
}

// The header counterpart of CountingCell: a count above 0 shows that it came from the pool.
class CountingHeader : public CollectionReusableView {
public:
    using CollectionReusableView::CollectionReusableView;
    int reuses = 0;
    void prepareForReuse() override { ++reuses; }
};

// Sections of two items under a header each.
class HeadedSections : public Items {
public:
    // Sections in the order their headers were requested.
    std::vector<std::int64_t> headersAsked;
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
        CollectionView& view, const std::string& kind, const IndexPath& p) override {
        headersAsked.push_back(p.section);
        return view.dequeueReusableSupplementaryViewOfKind(kind, "header", p);
    }
};

TEST_F(CollectionViewTest, SectionHeadersLeavingViewAreReusedForThoseComingIn) {
    // Each section: a 30-point header, 10 inset, one line of 278, 10 inset: 328 points.
    auto sections = std::make_shared<HeadedSections>();
    sections->counts.assign(20, 2);
    view->collectionViewLayout()->setHeaderReferenceSize({0, 30});
    view->registerClassForSupplementaryViewOfKind<CountingHeader>(
        CollectionElementKindSectionHeader, "header");
    view->setDataSource(sections);
    view->layoutIfNeeded();
    // Headers sit at 0 and 328 within the 568-point view; the third would start at 656.
    EXPECT_EQ(sections->headersAsked, (std::vector<std::int64_t>{0, 1}));
    std::set<CollectionReusableView*> first;
    for (std::int64_t s : {0, 1}) {
        first.insert(
            view->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {s, 0})
                .get());
    }

    sections->headersAsked.clear();
    // 3280 is 10 * 328, so section 10's header is at the very top, section 11's is at 3608, and
    // section 12's at 3936 lies below the visible end of 3848.
    view->scrollTo({0, 3280});
    EXPECT_EQ(sections->headersAsked, (std::vector<std::int64_t>{10, 11}));
    for (std::int64_t s : {10, 11}) {
        auto header = std::dynamic_pointer_cast<CountingHeader>(
            view->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {s, 0}));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(first.count(header.get())) << "section " << s << " got a new header";
        EXPECT_EQ(header->reuses, 1);
        EXPECT_EQ(header->frame(), (Rect{0, 328.0 * s, 320, 30}));
    }
    EXPECT_EQ(view->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {0, 0}),
              nullptr);
}

// A cell class the lists know by name.
class NamedItemCell : public CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // Counts runs of afterInit, to show that creation by name initialises a cell exactly once.
    int inits = 0;

protected:
    void afterInit() override {
        CollectionViewCell::afterInit();
        ++inits;
    }
};
// Makes the class creatable from its name as a string, which registerClassNamed relies on.
SYS_REGISTER_CLASS(NamedItemCell, CollectionViewCell);

TEST_F(CollectionViewTest, CellsOfAClassKnownByNameGetTheLayoutsFrame) {
    view->registerClassNamed("NamedItemCell", "named");
    auto cell = std::dynamic_pointer_cast<NamedItemCell>(
        view->dequeueReusableCellWithReuseIdentifier("named", {0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "named");
    EXPECT_EQ(cell->inits, 1);
    // Item 1 is in the second column: 10 inset + 145 + 10 spacing = 165.
    EXPECT_EQ(cell->frame(), (Rect{165, 10, 145, 278}));
    // Registering an unknown name is accepted; the error comes when a cell is dequeued from it.
    view->registerClassNamed("NoSuchCell", "unknown");
    EXPECT_THROW(view->dequeueReusableCellWithReuseIdentifier("unknown", {0, 0}), std::logic_error);
}

// Covers re-entry: the data source shrinks and reloads in the middle of the view's own loop over
// visible items. The view has to abandon the old pass instead of asking for rows that no longer
// exist.
TEST_F(CollectionViewTest, AReloadAskedForWhileACellIsHandedOutTakesOverAtOnce) {
    class Shrinking : public Items {
    public:
        bool reloaded = false;
        std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                   const IndexPath& p) override {
            // Fails if the view goes on with the old pass, for instance by asking for row 2 once
            // the count is 1.
            EXPECT_LT(p.row, counts[0]);
            // The flag lets the reload happen once, so it can't trigger itself again.
            if (p.row == 1 && !reloaded) {
                reloaded = true;
                counts = {1};
                view.reloadData();
            }
            // The interrupted request for row 1 still returns a cell; the checks below show that
            // the view doesn't keep it as visible.
            return Items::cellForItemAtIndexPath(view, p);
        }
    };
    auto shrinking = std::make_shared<Shrinking>();
    view->setDataSource(shrinking);
    view->layoutIfNeeded();
    EXPECT_EQ(view->indexPathsForVisibleItems(), itemsOfSection0(0, 0));
    // One line is left: 10 + 278 + 10 = 298.
    EXPECT_EQ(view->contentSize().height, 298);
}

}  // namespace
}  // namespace sys
