#include "homes/MensFavouriteListVC.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCell.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "homes/HomesTest.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RefreshFooter.h"
#include "ui/TNListModel.h"

namespace {

using MensFavouriteListVCTest = HomesTest;

TEST_F(MensFavouriteListVCTest, HisLikedGoodsComeFirstThenTurnedDownThenUnseen) {
    signInGoddess();
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode": 200, "data": {"nextpage": "0", "list": [)"
                  R"({"gid": "1", "islike": "2"}, {"gid": "2", "islike": "0"},)"
                  R"( {"gid": "3", "islike": "1", "fav": "1"}, {"gid": "4", "islike": "1"}]}})");
    auto list = sys::ViewController::make<MensFavouriteListVC>();
    list->setUid("1001");
    list->setGidlist("1,2,3,4");
    navigator->pushViewController(list, false);
    settle();
    EXPECT_EQ(list->title(), MensFavouriteListVC::kTitle);
    const auto request = service.requests("GET", "/api/goods/goods_like_sortns").front();
    EXPECT_EQ(request.queryValue("uid"), kGoddessID);
    EXPECT_EQ(request.queryValue("uuid"), "1001");
    EXPECT_EQ(request.queryValue("gids"), "1,2,3,4");

    std::vector<std::string> order;
    for (const auto& item : list->collectionViewModel()->modelItemArray()) {
        order.push_back(std::static_pointer_cast<TJGoodsItem>(item)->gid());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"3", "4", "2", "1"}));

    list->view()->layoutIfNeeded();
    const auto first = std::dynamic_pointer_cast<GoodsCell>(
        list->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->numberLabel()->text(), "NO.3") << "its place in its page";
    EXPECT_EQ(first->choulaoLabel()->text(), "喜欢");
    EXPECT_FALSE(first->choulaoLabel()->isHidden());
}

TEST_F(MensFavouriteListVCTest, FurtherPagesComeOnlyThroughTheFooter) {
    signInGoddess();
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode": 200, "data": {"nextpage": "7", "list": [)"
                  R"({"gid": "1", "islike": "1"}, {"gid": "2", "islike": "1"},)"
                  R"( {"gid": "3", "islike": "1"}]}})");
    auto list = sys::ViewController::make<MensFavouriteListVC>();
    list->setUid("1001");
    navigator->pushViewController(list, false);
    settle();
    const auto grid = list->collectionView();
    grid->layoutIfNeeded();
    for (std::int64_t item = 0; item < 3; ++item) {
        ASSERT_TRUE(grid->dataSource()->cellForItemAtIndexPath(*grid, {0, item}));
    }
    settle();
    EXPECT_EQ(service.requests("GET", "/api/goods/goods_like_sortns").size(), 1u)
        << "building the last cells asks for nothing";

    grid->scrollTo({0, grid->maximumContentOffset().y + sys::RefreshFooter::kHeight + 5});
    settle();
    const auto pages = service.requests("GET", "/api/goods/goods_like_sortns");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].queryValue("nextpage"), "7");
}

}  // namespace
