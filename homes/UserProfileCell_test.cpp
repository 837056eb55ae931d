/*
 * Taps a row of two goods at different x and checks what lands on the navigator. The half tapped
 * picks the goods, and the viewer's role picks the class of the detail page.
 */
#include "homes/UserProfileCell.h"

#include <gtest/gtest.h>

#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailVC.h"
#include "homes/HomesTest.h"
#include "homes/MensProfileItem.h"

namespace {

using UserProfileCellTest = HomesTest;

TEST_F(UserProfileCellTest, TheTapsHalfPicksTheGoodsAndTheViewerPicksItsDetail) {
    auto row = std::make_shared<MensProfileItem>();
    for (const char* gid : {"30007", "30012"}) {
        auto goods = std::make_shared<TJGoodsItem>();
        auto data = sys::Value::dictionary({{"gid", gid}, {"uid", "2002"}, {"nickname", "叶知秋"}});
        goods->parseData(TNDataWrapper::dataWrapperWithObject(data));
        row->items.push_back(goods);
    }
    auto cell = sys::View::make<UserProfileCell>();
    // With a width of 320 the halves meet at 160, so x = 250 falls on the second goods (30012) and
    // x = 40 on the first (30007).
    cell->setFrame({0, 0, 320, UserProfileCell::kRowHeight});
    cell->setData(row);

    cell->onTapAt(250);
    const auto forMan = std::dynamic_pointer_cast<GoodsDetailOfGoodsVC>(topAfterPush());
    ASSERT_TRUE(forMan) << "a man sees the goods as the goddess offers it";
    EXPECT_EQ(forMan->gid(), "30012");
    EXPECT_EQ(forMan->goddess()->nickName(), "叶知秋");
    EXPECT_EQ(forMan->sourceType(), "8");

    signInGoddess();
    cell->onTapAt(40);
    const auto forGoddess = std::dynamic_pointer_cast<GoodsDetailVC>(topAfterPush());
    ASSERT_TRUE(forGoddess);
    EXPECT_EQ(forGoddess->gid(), "30007");

    // The row loses its second goods without a new setData, so the tap has to go by the item's
    // present list.
    row->items.pop_back();
    const auto before = navigator->viewControllers().size();
    cell->onTapAt(250);
    EXPECT_EQ(navigator->viewControllers().size(), before) << "no goods on the right half";
}

}  // namespace
