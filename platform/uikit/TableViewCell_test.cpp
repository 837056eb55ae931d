/*
 * Checks that a subclass can lay out against the content view in its constructor and that the
 * layout still holds once the cell is resized.
 */
#include "platform/uikit/TableViewCell.h"

#include <gtest/gtest.h>

#include "platform/uikit/TableView.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// A right-hand row placing its avatar from the content's right edge in its constructor.
class RightCell : public TableViewCell {
public:
    RightCell() : avatar(std::make_shared<View>()) {
        const double width = contentView()->bounds().width();
        avatar->setFrame({width - 60, 10, 40, 40});
        // The left margin absorbs the growth: widening from 320 to 375 adds 55, so x goes from 260
        // to 315 while the 20-point gap on the right stays.
        avatar->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
        contentView()->addSubview(avatar);
    }
    ViewPtr avatar;
};

class TableViewCellTest : public testing::SandboxTest {};

TEST_F(TableViewCellTest, ANewCellHasTheDefaultFrameAndAContentViewThatFollowsIt) {
    auto cell = View::make<RightCell>();
    EXPECT_EQ(cell->frame(), (Rect{0, 0, 320, 44}));
    EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320, 44}));
    EXPECT_EQ(cell->avatar->frame().x(), 260);

    cell->setFrame({0, 0, 375, 80});
    EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 375, 80}));
    EXPECT_EQ(cell->avatar->frame().x(), 315);
}

}  // namespace
}  // namespace sys
