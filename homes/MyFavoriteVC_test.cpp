/*
 * Opens the liked scenes on the test navigator against a scripted service and checks the request,
 * the model and the laid-out cells. A last test covers the goddess tile and the family cell, which
 * need no request and are built directly from a UserInfo.
 */
#include "homes/MyFavoriteVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "homes/FavoriteCell.h"
#include "homes/FavoriteItem.h"
#include "homes/GoddessFamilyCell.h"
#include "homes/GoddessItemView.h"
#include "homes/GoddessProfileVC.h"
#include "homes/HomesTest.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kLoved = "/api/user/love";
// The reply carries a "nextpage" on purpose, to show that the model drops it, and the second scene
// has no photo, to show a cell without an image.
constexpr const char* kTwoScenes =
    R"({"errCode":200,"data":{"nextpage":"5","list":[
        {"sid":"6","info":"秋冬叠穿首选","photo":"http://127.0.0.1:9/pic/6.png"},
        {"sid":"7","info":"简约不简单"}]}})";

class MyFavoriteVCTest : public HomesTest {
protected:
    // The uid is set before the push, since loading the view already picks the title and sends the
    // request.
    std::shared_ptr<MyFavoriteVC> open(const std::string& uid) {
        auto screen = sys::ViewController::make<MyFavoriteVC>();
        screen->setUid(uid);
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        settle();
        return screen;
    }
};

TEST_F(MyFavoriteVCTest, OwnLikesAskWithoutAUidAnotherUsersWithHis) {
    service.reply("GET", kLoved, kTwoScenes);
    struct Case {
        std::string uid;
        const char* title;
        std::optional<std::string> sent;
    };
    // An empty uid must leave the parameter out altogether, so nullopt is expected and not an
    // empty string.
    for (const Case& c : {Case{"", "我喜欢的", std::nullopt}, Case{"1003", "他喜欢的", "1003"}}) {
        const auto screen = open(c.uid);
        EXPECT_EQ(screen->title(), c.title);
        const auto requests = service.requests("GET", kLoved);
        ASSERT_FALSE(requests.empty());
        const auto& request = requests.back();
        EXPECT_EQ(request.queryValue("uid"), c.sent);
        EXPECT_EQ(request.queryValue("nextpage"), std::nullopt) << "one page, no cursor";
        EXPECT_EQ(screen->collectionViewModel()->modelItemArray().size(), 2u);
        EXPECT_FALSE(screen->collectionViewModel()->hasMoreData()) << "a cursor is never kept";
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MyFavoriteVCTest, ARefreshWithoutAListEmptiesTheGrid) {
    service.reply("GET", kLoved, kTwoScenes);
    const auto screen = open("");
    ASSERT_EQ(screen->collectionViewModel()->modelItemArray().size(), 2u);
    // The reply succeeds but has no list; a refresh still clears the two scenes loaded before.
    service.reply("GET", kLoved, R"({"errCode":200,"data":{}})");
    screen->requestData(0);
    settle();
    EXPECT_TRUE(screen->collectionViewModel()->modelItemArray().empty());
}

TEST_F(MyFavoriteVCTest, CellsShowTheSceneAndATapOpensIt) {
    service.reply("GET", kLoved, kTwoScenes);
    const auto screen = open("");
    // Cells exist only once the grid is laid out; without this cellForItemAtIndexPath could return
    // null.
    screen->view()->layoutIfNeeded();
    const auto first = std::dynamic_pointer_cast<FavoriteCell>(
        screen->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(0, 0)));
    const auto second = std::dynamic_pointer_cast<FavoriteCell>(
        screen->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->commentLabel()->text(), "秋冬叠穿首选");
    EXPECT_EQ(first->imageView()->frame(), (sys::Rect{0, 10, 96, 140}));
    EXPECT_EQ(first->commentLabel()->frame(), (sys::Rect{0, 155, 96, 55}));
    // The line ends at 212 + 3 = 215, the item height set by MyFavoriteVC.
    EXPECT_EQ(first->bottomLine()->frame(), (sys::Rect{0, 212, 96, 3}));
    // The mark sits 5 inside the photo's lower right corner: the photo ends at 96 across and 10 +
    // 140 = 150 down, which gives 91 and 145.
    const sys::Rect mark = first->favoriteIV()->frame();
    EXPECT_EQ(mark.maxX(), 91);
    EXPECT_EQ(mark.maxY(), 145);
    EXPECT_FALSE(second->imageView()->image()) << "no photo, no placeholder";

    tapAt(first->convertPoint(first->bounds().center(), nullptr));
    const auto detail = std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(topAfterPush());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->sid(), "6");
}

TEST_F(MyFavoriteVCTest, AGoddessTileOpensHerProfileAndFamilyCellsShowTheirUser) {
    auto goddess = std::make_shared<UserInfo>();
    goddess->setUserID("2001");
    goddess->setNickName("苏小暖");
    const auto tile = sys::Object::make<GoddessItemView>(sys::Rect{0, 100, 60, 80});
    tile->setUserInfo(goddess);
    EXPECT_EQ(tile->nicknameLabel()->text(), "苏小暖");
    // The avatar is inset by 10 at the left, right and top: a tile 60 wide leaves 40, and the
    // family cell below, 70 wide, leaves 50.
    EXPECT_EQ(tile->avatar()->frame(), (sys::Rect{10, 10, 40, 40}));
    // The tile must be in the window for a tap at window coordinates to reach it.
    window()->addSubview(tile);
    tapAt(tile->convertPoint(tile->avatar()->center(), nullptr));
    const auto profile = std::dynamic_pointer_cast<GoddessProfileVC>(topAfterPush());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), "2001");
    // It was added to the window itself, so changing screens wouldn't remove it.
    tile->removeFromSuperview();

    const auto cell = sys::Object::make<GoddessFamilyCell>(sys::Rect{0, 0, 70, 90});
    cell->setModelItem(goddess);
    EXPECT_EQ(cell->nicknameLabel()->text(), "苏小暖");
    EXPECT_EQ(cell->avatar()->frame(), (sys::Rect{10, 10, 50, 50}));
    EXPECT_EQ(cell->nicknameLabel()->frame(), (sys::Rect{5, 60, 60, 20}));
}

}  // namespace
