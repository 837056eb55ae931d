/*
 * Drives a TableView through its data source and delegate and checks what it asks for, where it
 * puts things and which cells it keeps. The fixture wires one table of 320 x 440 to a Rows object,
 * whose counts and callbacks each test adjusts and whose logs it then compares. At the 44-point
 * default height ten rows fill the table, and most expected numbers follow from that. A test that
 * changes the counts must then reload the table or announce the change, since the table works from
 * counts it has already read.
 */
#include "platform/uikit/TableView.h"

#include <gmock/gmock.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Counts how often the table recycles the cell, which tells a reused cell from a fresh one.
class CountingRowCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// A table's data source and delegate over plain row counts.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, holding its row count. Callbacks index it without a bounds check, so
    // the table must ask about existing sections.
    std::vector<std::int64_t> counts{100};
    // While this is empty, rows report the automatic dimension, which these tests see as 44
    // points.
    std::function<double(const IndexPath&)> height;
    std::function<std::string(std::int64_t)> headerTitle;
    std::set<IndexPath> locked;
    // Cell requests in the order they arrive, duplicates included, so tests can check both which
    // rows were asked for and how often.
    std::vector<IndexPath> asked;
    std::vector<std::string> events;
    bool refuseSelection = false;
    // Runs while the row's cell is asked for, before it is made.
    std::function<void(TableView&, const IndexPath&)> onCellRequest;

    std::int64_t numberOfSectionsInTableView(TableView&) override {
        return static_cast<std::int64_t>(counts.size());
    }
    std::int64_t numberOfRowsInSection(TableView&, std::int64_t section) override {
        return counts[section];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& p) override {
        // Logged before the hook runs, so a request counts even when the hook reloads the table in
        // the middle of it.
        asked.push_back(p);
        if (onCellRequest) onCellRequest(table, p);
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText("row " + std::to_string(p.row));
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, std::int64_t section) override {
        return headerTitle ? headerTitle(section) : "";
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath& p) override { return !locked.count(p); }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                            const IndexPath& p) override {
        if (style != TableViewCellEditingStyle::Delete) return;
        events.push_back("delete " + std::to_string(p.row));
        // The count drops before the table is told, because the table compares the announced
        // deletion with what the data source now reports.
        --counts[p.section];
        table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Automatic);
    }
    void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override {
        events.push_back("move " + std::to_string(from.row) + " to " + std::to_string(to.row));
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return height ? height(p) : TableViewAutomaticDimension;
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        if (refuseSelection) return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        events.push_back("select " + std::to_string(p.row));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        events.push_back("deselect " + std::to_string(p.row));
    }
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& p) override {
        if (!recordDisplay) return;
        // Looks the cell up through the table to confirm it is already registered for its row when
        // the announcement arrives. If not, the event text gets a suffix and the comparison fails.
        const bool asked = table.cellForRowAtIndexPath(p).get() == &cell;
        events.push_back("display " + std::to_string(p.row) + " at " +
                         std::to_string(int(cell.frame().y())) + (asked ? "" : " (not shown)"));
    }
    // Off by default so that display events don't mix with the select, delete and move events
    // other tests compare exactly.
    bool recordDisplay = false;
};

// A cell class the tables know by name.
class NamedCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // Counts afterInit calls, so a test can tell that creation by name initialises the cell
    // exactly once.
    int inits = 0;

protected:
    void afterInit() override {
        TableViewCell::afterInit();
        ++inits;
    }
};
SYS_REGISTER_CLASS(NamedCell, TableViewCell);

// Both ends are inclusive: (0, 9) gives ten paths, and a last below first gives none.
std::vector<IndexPath> rowsOfSection0(std::int64_t first, std::int64_t last) {
    std::vector<IndexPath> out;
    for (std::int64_t r = first; r <= last; ++r) out.push_back({0, r});
    return out;
}

// Shares one table and one Rows object per test. Rows is built by its member initialiser, so it
// exists before SetUp hands it to the table as both data source and delegate.
class TableViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 440});
        table->registerClass<CountingRowCell>("row");
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    // Gives null when the row has no cell on show or when its cell is of another class.
    std::shared_ptr<CountingRowCell> cellAt(std::int64_t row) {
        return std::dynamic_pointer_cast<CountingRowCell>(table->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// Setting up the table asks for nothing until the loop runs. Then 440 / 44 gives rows 0 to 9,
// while the content size already covers all 100 rows: 100 * 44 = 4400.
TEST_F(TableViewTest, CellsAreAskedOnlyForVisibleRowsOnTheNextTurnOfTheLoop) {
    EXPECT_TRUE(rows->asked.empty());
    loop().runUntilIdle();
    EXPECT_EQ(rows->asked, rowsOfSection0(0, 9));
    EXPECT_EQ(table->contentSize(), (Size{320, 4400}));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOfSection0(0, 9));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);

    // A reload asks again for the same rows, on the next turn.
    rows->asked.clear();
    table->reloadData();
    EXPECT_TRUE(rows->asked.empty());
    loop().runUntilIdle();
    EXPECT_EQ(rows->asked, rowsOfSection0(0, 9));
}

TEST_F(TableViewTest, ScrollingHandsLeavingCellsToTheRowsComingIn) {
    std::set<TableViewCell*> first;
    // The visible cells are fetched before the log is cleared, so the requests of the first fill
    // don't count towards the scroll.
    for (const auto& cell : table->visibleCells()) first.insert(cell.get());
    rows->asked.clear();

    // Moves by exactly one screen: rows 0 to 9 leave together and their ten cells are enough for
    // rows 10 to 19, so no new cell is needed.
    table->scrollTo({0, 440});
    EXPECT_EQ(rows->asked, rowsOfSection0(10, 19));
    for (std::int64_t r = 10; r <= 19; ++r) {
        auto cell = cellAt(r);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(first.count(cell.get())) << "row " << r << " got a new cell";
        EXPECT_EQ(cell->reuses, 1);
        EXPECT_EQ(cell->frame(), (Rect{0, 44.0 * r, 320, 44}));
    }
    EXPECT_EQ(cellAt(0), nullptr);

    // Half a row further: row 20 comes into view, row 10 stays partly visible.
    table->scrollTo({0, 462});
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOfSection0(10, 20));
}

TEST_F(TableViewTest, HeightsGiveTheContentSizeAndRowRects) {
    rows->counts = {3, 2};
    // Section 0 has rows of 30, 60 and 90 points and section 1 has two of zero height, which must
    // still have valid positions.
    rows->height = [](const IndexPath& p) { return p.section == 0 ? 30.0 * (p.row + 1) : 0.0; };
    rows->headerTitle = [](std::int64_t s) { return s == 1 ? "第二组" : ""; };
    table->setTableHeaderView(std::make_shared<View>(Rect{0, 0, 100, 50}));
    table->reloadData();

    struct Case {
        IndexPath path;
        Rect rect;
    };
    // Below the 50-point table header the rows start at 50, 80 and 140 and end at 230. The
    // 22-point section header follows, so both empty rows sit at 252, which is also the content
    // height.
    for (const Case& c : {Case{{0, 0}, {0, 50, 320, 30}}, Case{{0, 2}, {0, 140, 320, 90}},
                          Case{{1, 0}, {0, 252, 320, 0}}, Case{{1, 1}, {0, 252, 320, 0}}}) {
        EXPECT_EQ(table->rectForRowAtIndexPath(c.path), c.rect) << c.path;
    }
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 230, 320, 22}));
    // The header view was made 100 wide; the table stretches it to its own width and keeps its
    // height.
    EXPECT_EQ(table->tableHeaderView()->frame(), (Rect{0, 0, 320, 50}));
    EXPECT_EQ(table->contentSize(), (Size{320, 252}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 100}), (IndexPath{0, 1}));
    // Section 0 has rows 0 to 2, so row 3 is the first invalid one.
    EXPECT_THROW(table->rectForRowAtIndexPath({0, 3}), std::out_of_range);

    // Zero-height rows inside the visible rect are asked for too; the titled header shows.
    table->layoutIfNeeded();
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 5u);
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    EXPECT_NE(table->headerViewForSection(1)->findByText("第二组"), nullptr);
}

// Each case starts from one section of five rows, changes the data source to its after counts and
// then announces an update. The table must accept it when old count plus insertions minus
// deletions equals the new count, and otherwise throw a logic_error naming the mismatch.
TEST_F(TableViewTest, UpdatesAreCheckedAgainstTheDataSourceCounts) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> after;
        std::function<void(TableView&)> update;
        const char* error;  // nullptr: consistent
    };
    const std::vector<Case> cases = {
        {"insert",
         {6},
         [](TableView& t) {
             t.insertRowsAtIndexPaths({{0, 0}}, {});
         },
         nullptr},
        {"insert not counted",
         {5},
         [](TableView& t) {
             t.insertRowsAtIndexPaths({{0, 0}}, {});
         },
         "invalid number of rows in section 0"},
        {"delete",
         {3},
         [](TableView& t) {
             // Both indices refer to the rows before the update, so row 4 is valid although row 1
             // goes too: 5 - 2 = 3.
             t.deleteRowsAtIndexPaths({{0, 1}, {0, 4}}, {});
         },
         nullptr},
        {"delete beyond the rows",
         {4},
         [](TableView& t) {
             t.deleteRowsAtIndexPaths({{0, 5}}, {});
         },
         "attempt to delete row 5 from section 0 which only contains 5 rows"},
        {"batch",
         {5},
         [](TableView& t) {
             // The checks wait for endUpdates. One deletion and one insertion cancel out, so the
             // count stays 5, and row 4 is the last index after the update.
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 0}}, {});
             t.insertRowsAtIndexPaths({{0, 4}}, {});
             t.endUpdates();
         },
         nullptr},
        {"unannounced change",
         {7},
         [](TableView& t) {
             // An empty batch still compares counts, so a data source that went from 5 to 7 rows
             // in silence is caught.
             t.beginUpdates();
             t.endUpdates();
         },
         "(7) must be equal to the number of rows contained in that section before the update "
         "(5), plus or minus the number of rows inserted or deleted from that section (0 "
         "inserted, 0 deleted)"},
        {"section", {5, 2}, [](TableView& t) { t.insertSections({1}, {}); }, nullptr},
        {"section not counted",
         {5},
         [](TableView& t) { t.insertSections({1}, {}); },
         "attempt to insert section 1 but there are only 1 sections after the update"},
    };
    for (const Case& c : cases) {
        // Puts the table back to a known state, which matters after a case whose update threw.
        rows->counts = {5};
        table->reloadData();
        table->layoutIfNeeded();
        rows->counts = c.after;
        if (c.error) {
            try {
                c.update(*table);
                // Reached only when the update did not throw. It records a failure and lets the
                // remaining cases run.
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const std::logic_error& e) {
                EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.name;
            }
        } else {
            EXPECT_NO_THROW(c.update(*table)) << c.name;
            EXPECT_EQ(table->numberOfSections(), static_cast<std::int64_t>(c.after.size()));
            EXPECT_EQ(table->numberOfRowsInSection(0), c.after[0]) << c.name;
        }
    }
}

TEST_F(TableViewTest, InsertedRowsMoveTheCellsBelowThemAndSelectionFollows) {
    rows->counts = {5};
    table->reloadData();
    auto second = cellAt(1);
    table->selectRowAtIndexPath({0, 1}, false, TableViewScrollPosition::None);
    rows->asked.clear();

    rows->counts = {7};
    // Inserted paths are positions after the update. Old row 0 becomes 1, old row 1 becomes 2, and
    // old row 2 becomes 4 because new row 3 goes in before it.
    table->insertRowsAtIndexPaths({{0, 0}, {0, 3}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 0}, {0, 3}}));
    EXPECT_EQ(cellAt(2), second);
    // Two rows now lie above the cell, so it moves from 44 to 2 * 44 = 88 and stays the same
    // object.
    EXPECT_EQ(second->frame().y(), 88);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(second->isSelected());

    // A reloaded row gets a new cell from its data source; the others keep theirs.
    rows->asked.clear();
    table->reloadRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::None);
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 2}}));
    // Reloading the selected row drops its selection, unlike an insertion, which carries the
    // selection along.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
    rows->counts = {3};
    rows->locked = {{0, 0}};
    table->reloadData();
    auto last = cellAt(2);

    // Row 0 is locked by the data source, so the commit is refused and no delete event is logged;
    // the events below hold just the deletion of row 1.
    EXPECT_FALSE(table->commitEditingStyleForRow({0, 0}));
    EXPECT_TRUE(table->commitEditingStyleForRow({0, 1}));
    EXPECT_THAT(rows->events, ElementsAre("delete 1"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The cell of old row 2 moves up instead of being made again, and two rows of 44 leave a
    // content height of 88.
    EXPECT_EQ(cellAt(1), last);
    EXPECT_EQ(table->contentSize().height, 88);
    // Rows does not override this method, so the text is the interface's default.
    EXPECT_EQ(rows->titleForDeleteConfirmationButtonForRowAtIndexPath(*table, {0, 1}), "删除");
}

TEST_F(TableViewTest, ReorderInEditingMovesTheRowAndTellsTheDataSource) {
    rows->counts = {4};
    table->reloadData();
    auto first = cellAt(0);
    // Outside editing mode the move is refused and the data source hears nothing, which is why a
    // single move event is expected later.
    EXPECT_FALSE(table->reorderRow({0, 0}, {0, 3}));
    table->setEditing(true);
    EXPECT_TRUE(table->reorderRow({0, 0}, {0, 3}));
    EXPECT_THAT(rows->events, ElementsAre("move 0 to 3"));
    EXPECT_EQ(cellAt(3), first);
    // Turning editing on reached the cell already on show, and the flag survived the move.
    EXPECT_TRUE(first->isEditing());
}

TEST_F(TableViewTest, TapSelectsThroughTheDelegateAndCodeSelectsSilently) {
    table->layoutIfNeeded();
    // selectRow acts as a tap and consults the delegate. Choosing another row reports the old
    // row's deselection before the new selection.
    EXPECT_TRUE(table->selectRow({0, 1}));
    EXPECT_TRUE(table->selectRow({0, 2}));
    EXPECT_THAT(rows->events, ElementsAre("select 1", "deselect 1", "select 2"));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(cellAt(2)->isSelected());
    EXPECT_FALSE(cellAt(1)->isSelected());

    rows->events.clear();
    // The calls made from code change the same selection state as a tap but send no delegate
    // events.
    table->deselectRowAtIndexPath({0, 2}, true);
    table->selectRowAtIndexPath({0, 4}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(rows->events.empty());
    EXPECT_FALSE(cellAt(2)->isSelected());
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}}));

    rows->refuseSelection = true;
    // The delegate's refusal comes before anything changes, so row 4 stays selected.
    EXPECT_FALSE(table->selectRow({0, 5}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    // Valid rows are 0 to 99, so 100 is rejected by exception, not by returning false.
    EXPECT_THROW(table->selectRow({0, 100}), std::out_of_range);
}

TEST_F(TableViewTest, ScrollToRowPlacesItAndKeepsTheContentWithinItsEnds) {
    struct Case {
        std::int64_t row;
        TableViewScrollPosition position;
        // The content offset before the scroll and the one expected after it.
        double from, offset;
    };
    using P = TableViewScrollPosition;
    // Row 20 spans 880 to 924: Top gives 880, Middle 880 - (440 - 44) / 2 = 682, Bottom 924 - 440
    // = 484. Row 99 at the top would need 4356 and is held at 4400 - 440 = 3960; row 0 at the
    // bottom would be negative and is held at 0. None moves the least: not at all for a visible
    // row, to 704 - 440 = 264 for row 15 below, and to 220 for row 5 above.
    for (const Case& c :
         {Case{20, P::Top, 0, 880}, Case{20, P::Middle, 0, 682}, Case{20, P::Bottom, 0, 484},
          Case{99, P::Top, 0, 3960}, Case{0, P::Bottom, 500, 0}, Case{5, P::None, 0, 0},
          Case{15, P::None, 0, 264}, Case{5, P::None, 400, 220}}) {
        table->setContentOffset({0, c.from});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << "row " << c.row;
    }
    // A bottom inset extends the scroll range: 4400 + 50 - 440 = 4010.
    table->setContentInset({0, 0, 50, 0});
    table->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y, 4010);
}

TEST_F(TableViewTest, CellsComeFromRegisteredClassesAndInterfaceFiles) {
    Nib::registerBuilder("TableViewTestCell", [](Object*) {
        auto cell = std::make_shared<TableViewCell>();
        auto label = std::make_shared<Label>();
        label->setTag(7);
        cell->contentView()->addSubview(label);
        // A plain view comes first in the list, so the table has to pick out the cell instead of
        // taking the first object.
        return std::vector<ViewPtr>{std::make_shared<View>(), cell};
    });
    table->registerNib("TableViewTestCell", "nib");
    auto cell = table->dequeueReusableCellWithIdentifier("nib", {0, 0});
    EXPECT_EQ(cell->reuseIdentifier(), "nib");
    EXPECT_NE(cell->viewWithTag(7), nullptr);

    // Without an index path an unknown identifier gives null; with one, the table must return a
    // cell and throws.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
    EXPECT_THROW(table->dequeueReusableCellWithIdentifier("unknown", {0, 0}), std::logic_error);
    // Registering a missing interface file is accepted, and the failure shows when a cell is first
    // needed.
    table->registerNib("NoSuchInterfaceFile", "missing");
    EXPECT_THROW(table->dequeueReusableCellWithIdentifier("missing", {0, 0}), std::logic_error);
}

TEST_F(TableViewTest, ADelegateSetThroughTheScrollViewIsTheTablesOnlyDelegate) {
    class Tall : public TableViewDelegate {
    public:
        int scrolls = 0;
        double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 100; }
        void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    };
    auto tall = std::make_shared<Tall>();
    ScrollView& scroll = *table;
    // Goes through the base class reference on purpose: the table must notice that the new
    // delegate also implements the table interface and use its heights, 100 * 100 = 10000.
    scroll.setDelegate(tall);
    EXPECT_EQ(table->delegate(), tall);
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentSize().height, 10000);
    table->setContentOffset({0, 50});
    EXPECT_EQ(tall->scrolls, 1);

    // A delegate that only hears of scrolling leaves the table without a table delegate.
    auto plain = std::make_shared<ScrollViewDelegate>();
    scroll.setDelegate(plain);
    EXPECT_EQ(scroll.delegate(), plain);
    EXPECT_EQ(table->delegate(), nullptr);
    table->layoutIfNeeded();
    // With no table delegate the rows fall back to 44 points, so the content is 4400 high again.
    EXPECT_EQ(table->contentSize().height, 4400);
    EXPECT_TRUE(table->selectRow({0, 1}));
    // Rows is still the data source but was replaced as delegate, so the selection goes through
    // without reaching it.
    EXPECT_TRUE(rows->events.empty());
    table->setContentOffset({0, 0});
    EXPECT_EQ(tall->scrolls, 1);
}

TEST_F(TableViewTest, AKeptLoadMoreCellComesBackWheneverItsRowShows) {
    // Ten 44-point rows fill the table; the load-more row (35 points) lies below them.
    class Paged : public TableViewDataSource, public TableViewDelegate {
    public:
        std::int64_t items = 10;
        // Held by the data source for the whole test and returned directly for the last row, so
        // the same object must survive leaving and re-entering the table.
        std::shared_ptr<TableViewCell> more =
            View::make<TableViewCell>(TableViewCellStyle::Default, "more");
        std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return items + 1; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                             const IndexPath& p) override {
            if (p.row == items) return more;
            return table.dequeueReusableCellWithIdentifier("row", p);
        }
        double heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
            return p.row == items ? 35 : 44;
        }
    };
    auto paged = std::make_shared<Paged>();
    table->setDataSource(paged);
    table->setDelegate(paged);
    table->layoutIfNeeded();
    EXPECT_EQ(paged->more->superview(), nullptr);

    for (int pass = 0; pass < 2; ++pass) {
        // The content is 10 * 44 + 35 = 475 high, so 35 is the furthest offset and brings the last
        // row fully into view. The second pass shows that hiding the cell did not spoil it for
        // later use.
        table->scrollTo({0, 35});
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), paged->more);
        EXPECT_EQ(paged->more->frame(), (Rect{0, 440, 320, 35}));
        // While the cell is on show, a dequeue by its own identifier must not hand it out for
        // another row.
        EXPECT_EQ(table->dequeueReusableCellWithIdentifier("more"), nullptr);
        table->scrollTo({0, 0});
        EXPECT_EQ(paged->more->superview(), nullptr);
    }

    // The next page: the row that held it becomes an item, and it moves to the new end.
    paged->items = 20;
    table->reloadData();
    // With 20 items the content is 20 * 44 + 35 = 915 high, and 915 - 440 = 475 is the new end.
    table->scrollTo({0, 475});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 20}), paged->more);
    for (const auto& cell : table->visibleCells()) {
        if (cell != paged->more) {
            EXPECT_NE(std::dynamic_pointer_cast<CountingRowCell>(cell), nullptr);
        }
    }
}

TEST_F(TableViewTest, AReloadAskedForWhileACellIsHandedOutTakesOverAtOnce) {
    rows->counts = {12};
    bool reloaded = false;
    std::vector<IndexPath> askedAfterReload;
    rows->onCellRequest = [&](TableView& t, const IndexPath& p) {
        // Tested before the flag is set, so the request for row 3 that triggers the reload is not
        // recorded. The flag also keeps the hook from reloading again.
        if (reloaded) askedAfterReload.push_back(p);
        if (p.row != 3 || reloaded) return;
        reloaded = true;
        rows->counts = {2};
        t.reloadData();
    };
    table->layoutIfNeeded();
    // The interrupted pass must stop at row 3 and start over with the new counts, so just rows 0
    // and 1 are requested afterwards.
    EXPECT_EQ(askedAfterReload, rowsOfSection0(0, 1));
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOfSection0(0, 1));
    EXPECT_EQ(table->contentSize().height, 88);
    EXPECT_EQ(cellAt(1)->frame(), (Rect{0, 44, 320, 44}));
    // Two subviews mean that cells placed before the reload, and the one being made for row 3,
    // were not left in the table.
    EXPECT_EQ(table->subviews().size(), 2u);
}

TEST_F(TableViewTest, EachRowComingIntoViewIsAnnouncedOnceInPlace) {
    rows->recordDisplay = true;
    table->layoutIfNeeded();
    EXPECT_EQ(rows->events.size(), 10u);
    EXPECT_EQ(rows->events.back(), "display 9 at 396");
    rows->events.clear();
    // Row 10 (440 to 484) enters at offset 44 and row 11 (484 to 528) at 50, where row 1 is still
    // partly visible. Going back to 0 announces row 0 alone, since row 1 never left.
    table->scrollTo({0, 44});
    table->scrollTo({0, 50});
    table->scrollTo({0, 0});
    EXPECT_THAT(rows->events,
                ElementsAre("display 10 at 440", "display 11 at 484", "display 0 at 0"));
}

TEST_F(TableViewTest, PlainSectionHeadersStickToTheTopWhileTheirSectionShows) {
    // Sections of ten rows: header 0 spans 0..22, section 0 ends at 462, header 1 at 462..484.
    rows->counts = {10, 10, 10};
    rows->headerTitle = [](std::int64_t s) { return "S" + std::to_string(s); };
    struct Case {
        double offset, insetTop;
        std::optional<double> header0, header1;  // none: not shown
    };
    // At 100 header 0 sticks to the visible top. At 450 the end of its section pushes it up to 462
    // - 22 = 440, and at 500 header 1 has taken its place. With a top inset of 64, offset 36 puts
    // the sticking point at 36 + 64 = 100.
    for (const Case& c :
         {Case{0, 0, 0, std::nullopt}, Case{100, 0, 100, 462}, Case{450, 0, 440, 462},
          Case{500, 0, std::nullopt, 500}, Case{36, 64, 100, 462}}) {
        SCOPED_TRACE(c.offset);
        table->setContentInset({c.insetTop, 0, 0, 0});
        table->setContentOffset({0, c.offset});
        for (std::int64_t s : {0, 1}) {
            const auto header = table->headerViewForSection(s);
            const std::optional<double> y = s == 0 ? c.header0 : c.header1;
            // Stops the test on a mismatch, so the value read below is present whenever the header
            // is.
            ASSERT_EQ(header != nullptr, y.has_value()) << "section " << s;
            if (header) {
                EXPECT_EQ(header->frame().y(), *y) << "section " << s;
            }
        }
    }

    // Grouped sections keep their headers in place.
    auto grouped = std::make_shared<TableView>(Rect{0, 0, 320, 440}, TableViewStyle::Grouped);
    grouped->registerClass<CountingRowCell>("row");
    grouped->setDataSource(rows);
    grouped->setDelegate(rows);
    // Scrolled by 10, a plain table would hold the header at 10; the grouped one leaves it at 0.
    grouped->setContentOffset({0, 10});
    ASSERT_NE(grouped->headerViewForSection(0), nullptr);
    EXPECT_EQ(grouped->headerViewForSection(0)->frame().y(), 0);
}

TEST_F(TableViewTest, RemovingTheTableHeaderViewMovesTheRowsUp) {
    auto header = std::make_shared<View>(Rect{0, 0, 320, 50});
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    EXPECT_EQ(cellAt(0)->frame().y(), 50);
    // Null detaches the old view and shifts row 0 from 50 to 0, both in the computed rect and in
    // the cell already on show.
    table->setTableHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 0);
    EXPECT_EQ(cellAt(0)->frame().y(), 0);
    EXPECT_EQ(table->contentSize().height, 4400);
}

TEST_F(TableViewTest, CellsOfAClassKnownByNameAreMadeAndInitialised) {
    table->registerClassNamed("NamedCell", "named");
    auto cell = std::dynamic_pointer_cast<NamedCell>(
        table->dequeueReusableCellWithIdentifier("named", {0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "named");
    EXPECT_EQ(cell->inits, 1);
    EXPECT_EQ(cell->frame(), (Rect{0, 0, 320, 44}));
    // An unknown class name is accepted at registration, and the error comes when a cell has to be
    // made from it.
    table->registerClassNamed("NoSuchCell", "unknown");
    EXPECT_THROW(table->dequeueReusableCellWithIdentifier("unknown", {0, 0}), std::logic_error);
}

}  // namespace
}  // namespace sys
