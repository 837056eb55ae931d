/*
 * Checks ListCells using a cell that does nothing but record its selected flag. The fixture's
 * tap() writes each report into events in the order it arrives, so a test can check order as well
 * as content. One test follows taps and selection by code; the other passes a batch's row mapping
 * through moveKept() and then trims the result with keepOnly().
 */
#include "platform/uikit/ListCells.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace sys {
namespace {

using ::testing::ElementsAre;

struct FakeCell {
    bool selected = false;
    void setSelected(bool on) { selected = on; }
};

using Cells = ListCells<FakeCell>;

class ListCellsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeCell> show(const IndexPath& path) {
        auto cell = std::make_shared<FakeCell>();
        cells.add(path, cell);
        return cell;
    }
    bool tap(const IndexPath& path, bool multiple) {
        return cells.tap(
            path, multiple,
            [this](const IndexPath& p) { events.push_back("select " + std::to_string(p.row)); },
            [this](const IndexPath& p) { events.push_back("deselect " + std::to_string(p.row)); });
    }

    Cells cells;
    std::vector<std::string> events;
};

TEST_F(ListCellsTest, TapsSelectOneRowOrToggleSeveral) {
    auto first = show({0, 1});
    auto second = show({0, 2});

    EXPECT_TRUE(tap({0, 1}, false));
    // Row 1 is deselected before row 2 is selected, so the log gains "deselect 1" and then "select
    // 2".
    EXPECT_TRUE(tap({0, 2}, false));
    EXPECT_FALSE(first->selected);
    EXPECT_TRUE(second->selected);

    // With multiple selection a second tap deselects; rows off screen are remembered.
    EXPECT_TRUE(tap({0, 9}, true));
    // deselect() finds row 2 in the set, so tap() returns before it selects anything, leaving row
    // 9 selected.
    EXPECT_FALSE(tap({0, 2}, true));
    EXPECT_FALSE(second->selected);
    EXPECT_THAT(events,
                ElementsAre("select 1", "deselect 1", "select 2", "select 9", "deselect 2"));
    EXPECT_THAT(cells.selected(), ElementsAre(IndexPath{0, 9}));

    // Selecting by code reports nothing; a cell coming into view shows its selection.
    events.clear();
    cells.select({0, 3}, false);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cells.firstSelected(), (IndexPath{0, 3}));
    EXPECT_TRUE(show({0, 3})->selected);
    // The single selection of row 3 dropped row 9, though row 9 had no cell to update then.
    EXPECT_FALSE(show({0, 9})->selected);
}

TEST_F(ListCellsTest, KeptRowsCarryTheirCellsAndSelectionThroughABatch) {
    auto moved = show({0, 0});
    auto deleted = show({0, 1});
    auto kept = show({0, 2});
    cells.select({0, 0}, true);
    cells.select({0, 1}, true);

    std::vector<std::shared_ptr<FakeCell>> recycled;
    // Row 0 moves to 2, row 1 is deleted, row 2 moves up to 0.
    cells.moveKept({{{0, 0}, {0, 2}}, {{0, 2}, {0, 0}}},
                   [&](const std::shared_ptr<FakeCell>& cell) { recycled.push_back(cell); });

    // Row 1 is not a key of the mapping, so its cell is recycled and its selection goes too.
    EXPECT_THAT(recycled, ElementsAre(deleted));
    EXPECT_THAT(cells.indexPaths(), ElementsAre(IndexPath{0, 0}, IndexPath{0, 2}));
    EXPECT_EQ(cells.find({0, 2}), moved);
    EXPECT_EQ(cells.indexPathOf(*kept), (IndexPath{0, 0}));
    EXPECT_THAT(cells.selected(), ElementsAre(IndexPath{0, 2}));

    // After the move, position 2 holds the cell that began at row 0, so the other one is recycled.
    cells.keepOnly({{0, 2}},
                   [&](const std::shared_ptr<FakeCell>& cell) { recycled.push_back(cell); });
    EXPECT_THAT(recycled, ElementsAre(deleted, kept));
    EXPECT_THAT(cells.cells(), ElementsAre(moved));
}

}  // namespace
}  // namespace sys
