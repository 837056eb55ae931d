/*
 * Draws the count of an installed bar and checks where its pixels land, not just the label's
 * frame. The bar view itself is not part of GoodsPickingBar, so the test reaches it as the label's
 * superview.
 */
#include "goods/detail/GoodsPickingBar.h"

#include <gtest/gtest.h>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Label.h"
#include "testing/DrawnInk.h"
#include "testing/SandboxTest.h"

namespace {

using GoodsPickingBarTest = testing::SandboxTest;

TEST_F(GoodsPickingBarTest, TheCountIsDrawnAt71By20In15By12) {
    const auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 568});
    const auto grid = std::make_shared<sys::CollectionView>(
        root->bounds(), std::make_shared<sys::CollectionViewFlowLayout>());
    root->addSubview(grid);
    const GoodsPickingBar bar = GoodsPickingBar::install(
        root, *grid, "确定", [](sys::Control&) {}, [](sys::Control&) {});
    const auto shown = bar.numLabel->superview();
    ASSERT_TRUE(shown);
    EXPECT_EQ(bar.numLabel->frame(), (sys::Rect{71, 20, 15, 12}));
    // One digit and two digits, because the wider number could spill over the 15-point frame. The
    // limits are its edges, 71 + 15 = 86 and 20 + 12 = 32, and the middle is 71 + 7.5 = 78.5.
    for (const std::size_t picks : {3u, 12u}) {
        SCOPED_TRACE(picks);
        bar.refresh(picks);
        const sys::Rect count = testing::drawnInk(*shown, *bar.numLabel);
        ASSERT_FALSE(count.isEmpty());
        EXPECT_GE(count.minX(), 71);
        EXPECT_LE(count.maxX(), 86);
        EXPECT_GE(count.minY(), 20);
        EXPECT_LE(count.maxY(), 32);
        EXPECT_NEAR(count.midX(), 78.5, 1) << "centred in its frame";
    }
}

}  // namespace
