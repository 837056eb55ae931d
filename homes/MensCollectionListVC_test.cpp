/*
 * Checks a grid of liked goods from outside: the request it sends, the labels on its cells and the
 * screen an avatar tap opens. The fixture scripts a reply with two goods, one with a recommender
 * and one without, then pushes the grid and lets it load. Each test therefore starts with one page
 * requested and the grid on top of the navigator.
 */
#include "homes/MensCollectionListVC.h"

#include <gtest/gtest.h>

#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/GoddessProfileVC.h"
#include "homes/GoodsCollectionCell.h"
#include "homes/HomesTest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/QYCircleImageView.h"

namespace {

class MensCollectionListVCTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        service.reply("GET", "/api/goods/goods_like_listall",
                      R"({"errCode": 200, "data": {"nextpage": "0", "list": [)"
                      R"({"gid": "1", "uid": "2002", "nickname": "叶知秋", "type": "2"},)"
                      R"( {"gid": "2"}]}})");
        room = sys::ViewController::make<MensCollectionListVC>();
        navigator->pushViewController(room, false);
        settle();
    }
    std::size_t pages() const {
        // Counts from the start of the fixture, so the load made in SetUp is already 1.
        return service.requests("GET", "/api/goods/goods_like_listall").size();
    }
    std::shared_ptr<MensCollectionListVC> room;
};

TEST_F(MensCollectionListVCTest, HisRoomReloadsWhenALikeWasRemovedOverIt) {
    EXPECT_EQ(room->title(), "我的试衣间");
    EXPECT_EQ(service.requests("GET", "/api/goods/goods_like_listall").front().queryValue("uid"),
              kManID);
    auto& center = sys::NotificationCenter::defaultCenter();
    center.post(NOTI_GOODS_COLLECTION_DELETE);
    settle();
    EXPECT_EQ(pages(), 1u) << "on top, his own deletions change the grid themselves";

    // Any other controller on top is enough: the same post that left the count at 1 now brings it
    // to 2.
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    center.post(NOTI_GOODS_COLLECTION_DELETE);
    settle();
    EXPECT_EQ(pages(), 2u);
}

TEST_F(MensCollectionListVCTest, CellsNameTheRecommendingGoddessWhoseAvatarOpensHerPage) {
    room->view()->layoutIfNeeded();
    const auto cell = [&](std::int64_t row) {
        return std::dynamic_pointer_cast<GoodsCollectionCell>(
            room->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forRow(row, 0)));
    };
    ASSERT_TRUE(cell(0) && cell(1));
    EXPECT_EQ(cell(0)->nicknameLabel()->text(), "叶知秋");
    EXPECT_FALSE(cell(0)->tiaoLabel()->isHidden());
    // The second goods came without uid or nickname, so its name is empty and its tiaoLabel is
    // hidden.
    EXPECT_EQ(cell(1)->nicknameLabel()->text(), "");
    EXPECT_TRUE(cell(1)->tiaoLabel()->isHidden());

    // With a null target, as in UIKit, the avatar's centre comes out in window coordinates.
    tapAt(cell(0)->avatarView()->convertRect(cell(0)->avatarView()->bounds(), nullptr).center());
    const auto page = std::dynamic_pointer_cast<GoddessProfileVC>(topAfterPush());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->uid(), "2002");
}

}  // namespace
