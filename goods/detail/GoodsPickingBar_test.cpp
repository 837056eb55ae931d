#include "goods/detail/GoodsPickingBar.h"

#include <gtest/gtest.h>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/DrawnInk.h"
#include "testing/SandboxTest.h"

namespace {

using GoodsPickingBarTest = testing::SandboxTest;

TEST_F(GoodsPickingBarTest, TheCountIsDrawnInTheMiddleOfTheBagBelowItsHandle) {
    const auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 568});
    const auto grid = std::make_shared<sys::CollectionView>(
        root->bounds(), std::make_shared<sys::CollectionViewFlowLayout>());
    root->addSubview(grid);
    const GoodsPickingBar bar = GoodsPickingBar::install(
        root, *grid, "确定", [](sys::Control&) {}, [](sys::Control&) {});
    const auto shown = bar.numLabel->superview();
    std::shared_ptr<sys::ImageView> bag;
    for (const auto& view : shown->subviews()) {
        if (const auto image = std::dynamic_pointer_cast<sys::ImageView>(view);
            image && image->image() && image->image()->name() == "item_goods_collection")
            bag = image;
    }
    ASSERT_TRUE(bag);
    for (const std::size_t picks : {3u, 12u}) {
        SCOPED_TRACE(picks);
        bar.refresh(picks);
        const sys::Rect count = testing::drawnInk(*shown, *bar.numLabel);
        ASSERT_FALSE(count.isEmpty());
        const sys::Rect body = bag->frame();
        // The handle's notch takes the picture's top 5 points.
        EXPECT_GE(count.minY(), body.minY() + 5);
        EXPECT_LE(count.maxY(), body.maxY());
        EXPECT_GE(count.minX(), body.minX());
        EXPECT_LE(count.maxX(), body.maxX());
        EXPECT_NEAR(count.midX(), body.midX(), 1.5) << "in the middle";
    }
}

}  // namespace
