/*
 * Opens the shop against a fake service and checks its cells, its paging, the scene a tap opens
 * and the reload after a scene change. The fixture signs in and installs a reply of two pages,
 * chosen by the cursor in the request. openShop pushes the screen, which loads its first page by
 * itself, and cellAt lays the grid out and fetches a cell to look at.
 */
#include "wardrobe/GoddessGoodsVC.h"

#include <gtest/gtest.h>

#include "feeds/SceneDetailOfGoddessVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"
#include "ui/TNListModel.h"
#include "wardrobe/GoddessGoodsItem.h"
#include "wardrobe/GoddessGoodsItemView.h"
#include "wardrobe/WardrobeTest.h"

namespace {

class GoddessGoodsVCTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        // The three rows of the first page cover the cell's cases: text and clip with one sold, a
        // clip alone with none sold, and neither with a negative count. Any request without the
        // cursor "s2" gets this page, so a refresh starts over.
        service.reply("GET", "/api/goods/show", [](const testing::RecordedRequest& request) {
            if (request.queryValue("nextpage") == "s2") {
                return testing::FakeReply{
                    R"({"errCode":200,"data":{"nextpage":"0","list":[{"sid":"s9","price":"5"}]}})"};
            }
            return testing::FakeReply{
                R"({"errCode":200,"data":{"nextpage":"s2","list":[)"
                R"({"sid":"s1","info":"好看","voice":"http://127.0.0.1:1/v.amr","sale_num":"1","price":"99"},)"
                R"({"sid":"s2","voice":"http://127.0.0.1:1/v.amr","sale_num":"0"},)"
                R"({"sid":"s3","sale_num":"-2"}]}})"};
        });
    }
    std::shared_ptr<GoddessGoodsVC> openShop() {
        // As the fitting-room tab makes it: by class name.
        auto shop =
            std::dynamic_pointer_cast<GoddessGoodsVC>(sys::ClassRegistry::create("GoddessGoodsVC"));
        navigator->pushViewController(shop, false);
        loop().runUntilIdle();
        settle();
        return shop;
    }
    // The grid makes its cells during layout, so a lookup without it could find none. The result
    // is null when no cell stands at that place.
    std::shared_ptr<GoddessGoodsItemView> cellAt(GoddessGoodsVC& shop, std::int64_t item) {
        shop.collectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<GoddessGoodsItemView>(
            shop.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
};

TEST_F(GoddessGoodsVCTest, RowsShowTheCommentOrTheVoiceThePriceAndTheSoldBadge) {
    const auto shop = openShop();
    EXPECT_EQ(shop->title(), GoddessGoodsVC::kTitle);
    // The first request is kept apart here because the grid sends more later on.
    const auto first = service.requests("GET", "/api/goods/show").at(0);
    EXPECT_FALSE(first.queryValue("nextpage")) << "a refresh sends no cursor";

    const auto text = cellAt(*shop, 0);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->commentLabel()->isHidden());
    EXPECT_EQ(text->commentLabel()->text(), "好看");
    EXPECT_TRUE(text->voiceButton()->isHidden()) << "a text comment wins over a voice";
    EXPECT_EQ(text->priceLabel()->text(), "￥99");
    EXPECT_FALSE(text->soldLabel()->isHidden());
    EXPECT_EQ(text->soldLabel()->text(), "已售出1");
    // The badge is a child of the picture, so its right and bottom edges are compared with the
    // picture's bounds, not its frame.
    EXPECT_EQ(text->soldLabel()->frame().maxX(), text->imageView()->bounds().maxX());
    EXPECT_EQ(text->soldLabel()->frame().maxY(), text->imageView()->bounds().maxY());

    const auto voice = cellAt(*shop, 1);
    EXPECT_TRUE(voice->commentLabel()->isHidden());
    EXPECT_FALSE(voice->voiceButton()->isHidden());
    EXPECT_TRUE(voice->soldLabel()->isHidden());
    EXPECT_EQ(voice->priceLabel()->text(), "￥") << "no price: the sign alone";
    const auto neither = cellAt(*shop, 2);
    EXPECT_TRUE(neither->voiceButton()->isHidden());
    EXPECT_TRUE(neither->soldLabel()->isHidden()) << "a negative count hides the badge";

    // The grid asks for the next page itself as its end comes into view.
    settle();
    // The first request and the grid's own one make two, and 3 rows plus 1 make 4.
    ASSERT_EQ(service.requests("GET", "/api/goods/show").size(), 2u);
    EXPECT_EQ(service.requests("GET", "/api/goods/show").at(1).queryValue("nextpage"), "s2");
    EXPECT_EQ(shop->collectionViewModel()->modelItemArray().size(), 4u);
    // The last reply's cursor was "0", so even a request for a next page must go out without one.
    shop->requestData(1);
    settle();
    EXPECT_FALSE(service.requests("GET", "/api/goods/show").back().queryValue("nextpage"))
        << "no cursor once the pages ended";
}

TEST_F(GoddessGoodsVCTest, ATapOpensTheSceneAndADeletedSceneReloadsTheShop) {
    const auto shop = openShop();
    const auto& items = shop->collectionViewModel()->modelItemArray();
    shop->TNBaseTableViewControllerItemSelected(items[1], sys::IndexPath::forItem(1, 0));
    // The scene is pushed with animation, so the clock has to move before the navigator's top is
    // read.
    clock().advance(1);
    loop().runUntilIdle();
    const auto detail =
        std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->sid(), "s2");
    // The number of requests so far is also the index of the first one sent after the
    // notification. The check that the list has grown must come before that index is used.
    const auto before = service.requests("GET", "/api/goods/show").size();
    // Posts the name as plain text, so the test also holds the constant the shop listens for to
    // this value. The shop lies under the scene's screen at this point and must reload all the
    // same.
    sys::NotificationCenter::defaultCenter().post("NOTI_SCENECHANGED");
    settle();
    const auto after = service.requests("GET", "/api/goods/show");
    ASSERT_GT(after.size(), before);
    EXPECT_FALSE(after[before].queryValue("nextpage")) << "from the first page";
}

}  // namespace
