/*
 * Checks how a 3 x 3 goods grid spaces its cells, empties the spare ones and swaps slots while a
 * cell is dragged. The fixture builds a grid with goods named g0, g1 and so on, turns moving on,
 * and plays a drag by calling the grid's long-press method step by step. Tests then compare the
 * goods in the order seen with the cells in creation order, whose tags tell the slot they hold.
 * After a release the clock and the loop must run on, so that end states are read once the lift
 * animation is over.
 */
#include "feeds/NineCellView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/ImageView.h"
#include "testing/SandboxTest.h"

namespace {

std::vector<std::shared_ptr<GoodsItem>> goodsNamed(int count) {
    std::vector<std::shared_ptr<GoodsItem>> goods;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<GoodsItem>();
        item->setGid("g" + std::to_string(i));
        goods.push_back(std::move(item));
    }
    return goods;
}

std::vector<std::string> gids(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    std::vector<std::string> ids;
    for (const auto& item : goods) ids.push_back(item->gid());
    return ids;
}

class NineCellViewTest : public testing::SandboxTest {
protected:
    std::shared_ptr<NineCellView> grid(int goodsCount, double side = 315, double cell = 105) {
        NineCellLayoutModel layout;
        layout.size = {cell, cell};
        auto view = sys::View::make<NineCellView>(sys::Rect{0, 0, side, side}, layout);
        view->setGoodsArray(goodsNamed(goodsCount));
        view->setEnableMove(true);
        return view;
    }
    // Drags the cell now at `slot` so that its centre passes the grid points, then releases.
    void drag(NineCellView& view, std::int64_t slot, const std::vector<sys::Point>& path,
              sys::GestureRecognizerState end = sys::GestureRecognizerState::Ended) {
        const auto cell = view.goodsViewOfIndex(slot);
        const sys::Point grab{10, 10};
        view.goodsViewLongPressed(*cell, sys::GestureRecognizerState::Began, grab);
        for (const sys::Point& centre : path) {
            // The touch is given in the cell's own coordinates, so each step adds the shift still
            // wanted to the grab point. Going from slot 0 to slot 1 moves the centre from 52.5 to
            // 157.5, which makes the touch {115, 10}. The centre is read afresh because the
            // previous step moved the cell.
            const sys::Point now = cell->center();
            view.goodsViewLongPressed(*cell, sys::GestureRecognizerState::Changed,
                                      {grab.x + centre.x - now.x, grab.y + centre.y - now.y});
        }
        view.goodsViewLongPressed(*cell, end, grab);
        clock().advance(NineCellView::kLiftDuration);
        loop().runUntilIdle();
    }
    // Fits the default 105-point cells: slot 5 is column 2, row 1, so {262.5, 157.5}.
    static sys::Point centreOfSlot(int slot) {
        return {52.5 + 105 * (slot % 3), 52.5 + 105 * (slot / 3)};
    }
};

TEST_F(NineCellViewTest, CellsShareTheFreeSpace) {
    // Three 90-point cells leave 30 of the 300 points, shared by two gaps of 15, so a column
    // starts every 105 points.
    const auto view = grid(9, 300, 90);
    std::vector<double> xs;
    for (int k = 0; k < 3; ++k) xs.push_back(view->viewArray()[k]->frame().origin.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 105, 210}));
    EXPECT_EQ(view->viewArray()[3]->frame().origin.y, 105);
    EXPECT_EQ(view->viewArray()[8]->tag(), 1008);
}

TEST_F(NineCellViewTest, AShorterPostEmptiesTheCellsPastIt) {
    // All nine cells are filled first, so the shorter post has something to clear.
    const auto view = grid(9);
    view->setGoodsArray(goodsNamed(2));
    EXPECT_EQ(gids(view->goodsItems()), (std::vector<std::string>{"g0", "g1"}));
    EXPECT_FALSE(view->viewArray()[2]->goods());
    EXPECT_FALSE(view->viewArray()[2]->imageview()->image());
    EXPECT_FALSE(view->viewArray()[2]->isUserInteractionEnabled());
}

TEST_F(NineCellViewTest, DraggingOntoANeighbourSwapsTheirSlots) {
    const auto view = grid(9);
    const auto lifted = view->goodsViewOfIndex(0);
    // The second point stays inside slot 1, where the lifted cell now belongs, and must not swap
    // the two back.
    drag(*view, 0, {centreOfSlot(1), {centreOfSlot(1).x + 4, centreOfSlot(1).y}});
    EXPECT_EQ(gids(view->goodsItems()),
              (std::vector<std::string>{"g1", "g0", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}));
    EXPECT_EQ(lifted->tag(), 1001);
    EXPECT_EQ(view->viewArray()[1]->tag(), 1000);
    EXPECT_EQ(view->viewArray()[1]->center(), centreOfSlot(0));
    EXPECT_EQ(lifted->alpha(), 1);
    EXPECT_TRUE(lifted->transform() == sys::AffineTransform());
}

TEST_F(NineCellViewTest, ADiagonalDragPassesTheCentre) {
    const auto view = grid(9);
    // Two swaps in a row: g0 trades with g4, then from slot 4 with g8, which leaves g8 in the
    // middle.
    drag(*view, 0, {centreOfSlot(4), centreOfSlot(8)});
    EXPECT_EQ(gids(view->goodsItems()),
              (std::vector<std::string>{"g4", "g1", "g2", "g3", "g8", "g5", "g6", "g7", "g0"}));
}

TEST_F(NineCellViewTest, ADropOverNothingGoesBackAndEmptyCellsStayPut) {
    const auto view = grid(5);
    const auto lifted = view->goodsViewOfIndex(0);
    // The grid ends at y 315, so no cell lies under y 400.
    drag(*view, 0, {{52.5, 400}});
    EXPECT_EQ(lifted->center(), centreOfSlot(0));
    drag(*view, 0, {centreOfSlot(7)});
    EXPECT_EQ(gids(view->goodsItems()), (std::vector<std::string>{"g0", "g1", "g2", "g3", "g4"}));
    EXPECT_EQ(lifted->center(), centreOfSlot(0)) << "a cell without goods is no place to swap";
    EXPECT_TRUE(view->viewArray()[6]->animationKeys().empty()) << "empty cells never shake";
}

TEST_F(NineCellViewTest, ACancelledPressEndsTheDragToo) {
    const auto view = grid(9);
    const auto lifted = view->goodsViewOfIndex(0);
    view->goodsViewLongPressed(*lifted, sys::GestureRecognizerState::Began, {10, 10});
    // Proves that the shaking had begun, without which the empty check after the cancel would show
    // nothing.
    EXPECT_FALSE(view->viewArray()[1]->animationKeys().empty());
    view->goodsViewLongPressed(*lifted, sys::GestureRecognizerState::Cancelled, {10, 10});
    clock().advance(NineCellView::kLiftDuration);
    loop().runUntilIdle();
    for (const auto& cell : view->viewArray()) EXPECT_TRUE(cell->animationKeys().empty());
    EXPECT_EQ(lifted->alpha(), 1);
    EXPECT_TRUE(lifted->transform() == sys::AffineTransform());
}

}  // namespace
