/*
 * Drives the picking list from a faked reply to the picks it hands over. One test pushes the
 * screen with a cart, taps the button of three rows and compares the submitted gid lists, then
 * taps a goods and checks the screen that opens. The posts are chosen for their edge cases: a full
 * grid, a repeated goods and no goods.
 */
#include "feeds/NineCellListVC.h"

#include <gtest/gtest.h>

#include "feeds/FeedsTest.h"
#include "feeds/NineCellView.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TableView.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kFeedPath = NineCellListVC::kPath;

// Builds one post as JSON: post("2", {5, 5, 6}) gives fid "2" and three goods objects, with a
// comma before each but the first.
std::string post(const std::string& fid, const std::vector<int>& gids) {
    std::string goods;
    for (const int gid : gids)
        goods += (goods.empty() ? "" : ",") + std::string(R"({"gid": ")") + std::to_string(gid) +
                 R"("})";
    return R"({"fid": ")" + fid + R"(", "goods": [)" + goods + "]}";
}

class Picks : public GoodsShoppingCartDelegate {
public:
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override {
        // A submission is kept as its joined gids, so order and content are compared in one text.
        submits.push_back(GoodsItem::gidListOfGoodsArray(goods));
    }
    std::vector<std::string> submits;
};

class NineCellListVCTest : public feeds_test::ScreenTest {};

TEST_F(NineCellListVCTest, ARecommendationHandsExactlyThePostsGoodsInGridOrder) {
    signIn(0);
    service.reply("GET", kFeedPath,
                  R"({"errCode": 200, "data": {"nextpage": "4", "list": [)" +
                      post("1", {9, 8, 7, 6, 5, 4, 3, 2, 1}) + "," + post("2", {5, 5, 6}) + "," +
                      post("3", {}) + "]}}");
    auto cart = std::make_shared<GoodsShoppingCart>();
    auto picks = std::make_shared<Picks>();
    cart->setDelegate(picks);
    auto list = sys::ViewController::make<NineCellListVC>();
    list->setCart(cart);
    navigator->pushViewController(list, false);
    settle();
    EXPECT_EQ(list->title(), "九宫格列表");
    EXPECT_EQ(sent("GET", kFeedPath, "nextpage"), "0");

    // This goods is in the cart before the first tap; its 42 must not turn up in any submission.
    auto stale = std::make_shared<GoodsItem>();
    stale->setGid(std::string("42"));
    cart->saveGoods(stale);
    for (std::int64_t row = 0; row < 3; ++row) {
        const auto cell = std::dynamic_pointer_cast<NineCell>(
            list->cellForRowAtIndexPath(*list->tableView(), sys::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->adviceButton()->frame().maxY(), cell->frame().height() - 10);
        cell->adviceButton()->sendActions(sys::ControlEvent::TouchUpInside);
    }
    // The repeated 5 comes out once, and the post without goods still submits, as an empty text.
    EXPECT_EQ(picks->submits, (std::vector<std::string>{"9,8,7,6,5,4,3,2,1", "5,6", ""}));
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 0u);
    EXPECT_EQ(NineCell::cellHeight(nullptr, 320), 375);

    const auto first = std::dynamic_pointer_cast<NineCell>(
        list->cellForRowAtIndexPath(*list->tableView(), sys::IndexPath::forRow(0, 0)));
    // Slots count from 0, so slot 1 of the first post holds gid 8.
    first->goodsViewSelected(*first->nineView()->goodsViewOfIndex(1));
    const auto detail =
        std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->fid(), "1");
    EXPECT_EQ(detail->gid(), "8");
}

}  // namespace
