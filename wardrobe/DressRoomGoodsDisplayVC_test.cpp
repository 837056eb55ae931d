/*
 * Drives the fitting-room screen against a scripted service and checks what it sends, shows and
 * posts. The fixture prepares a room of three goods, and openRoom pushes its screen and lets the
 * first page arrive. Several tests hold a reply, change something while it is pending and then
 * release it, which is how the late-reply rules of delete and add are exercised. Requests and
 * posts are counted to show that a change is reported once and an add is not sent twice.
 */
#include "wardrobe/DressRoomGoodsDisplayVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "rewards/ShareView.h"
#include "ui/TNListModel.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/GoddessDressRoomVC.h"
#include "wardrobe/WardrobeTest.h"

namespace {

constexpr const char* kRoomPath = DressRoomGoodsDisplayVC::kPath;

// One goods entry of the list reply; the tests tell the entries apart by gid alone.
std::string goods(const char* gid) {
    return R"({"gid":")" + std::string(gid) + R"(","title":"衣服","price":"10"})";
}

class DressRoomGoodsDisplayVCTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        // A single page with an owner and three goods. Tests that need another answer script the
        // same path again.
        service.reply("GET", kRoomPath,
                      R"({"errCode":200,"data":{"nextpage":"0","share_title":"房",)"
                      R"("uuid_data":{"uid":"1001","nickname":"林默","city":"上海"},"list":[)" +
                          goods("g1") + "," + goods("g2") + "," + goods("g3") + "]}}");
        service.reply("GET", RequestManagerOfCollection::kDeletePath, R"({"errCode":200})");
        service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode":200})");
        // The id becomes the fid of the requests, and the title becomes the first part of the
        // screen's title.
        room->setValueForKey(sys::Value("r1"), "id");
        room->setValueForKey(sys::Value("通勤"), "title");
    }
    std::shared_ptr<DressRoomGoodsDisplayVC> openRoom() {
        auto screen = sys::ViewController::make<DressRoomGoodsDisplayVC>();
        // Set before the push, as loading the view already reads the room.
        screen->setModel(room);
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        settle();
        return screen;
    }
    static std::vector<std::string> gids(const DressRoomGoodsDisplayVC& screen) {
        std::vector<std::string> out;
        for (const auto& item : screen.collectionViewModel()->modelItemArray())
            out.push_back(std::dynamic_pointer_cast<GoodsItem>(item)->gid());
        // The order of the list is kept, so the tests can compare positions as well as contents.
        return out;
    }
    std::shared_ptr<GoodsCell> cellAt(DressRoomGoodsDisplayVC& screen, std::int64_t item) {
        // The view hands out cells for rows it has laid out, so a pending reload has to be laid
        // out first.
        screen.collectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<GoodsCell>(
            screen.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
    std::shared_ptr<DressRoomModelItem> room = std::make_shared<DressRoomModelItem>();
};

// Walks one screen through loading, edit mode, a delete whose list shifts meanwhile, and a reload
// that leaves the room empty.
TEST_F(DressRoomGoodsDisplayVCTest, TheRoomShowsItsOwnerAndGoodsAndDeletesInEditMode) {
    const auto screen = openRoom();
    EXPECT_EQ(screen->title(), "通勤の试衣间");
    EXPECT_EQ(sent("GET", kRoomPath, "fid"), "r1");
    EXPECT_EQ(sent("GET", kRoomPath, "nextpage"), "0");
    EXPECT_EQ(gids(*screen), (std::vector<std::string>{"g1", "g2", "g3"}));
    // The screen ignores the layout it is passed, so a plain one is enough to ask for the header's
    // height.
    sys::CollectionViewFlowLayout layout;
    EXPECT_EQ(screen->referenceSizeForHeaderInSection(*screen->collectionView(), layout, 0).height,
              80);

    EXPECT_TRUE(cellAt(*screen, 1)->delButton()->isHidden());
    screen->onClickEdit();
    // Fetched again because the reload in onClickEdit may have put another cell at this row.
    const auto cell = cellAt(*screen, 1);
    EXPECT_FALSE(cell->delButton()->isHidden());
    int changes = 0;
    sys::NotificationCenter::defaultCenter().addObserver(
        screen.get(), NOTI_DRESSROOM_COLLECTIONCHANGED,
        [&](const sys::Notification&) { ++changes; });
    // Holding the reply opens a gap between request and answer in which the list can be changed.
    service.hold("GET", RequestManagerOfCollection::kDeletePath);
    screen->goodsCellDelete(*cell);
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kDeletePath) == 1; }));
    // The list changes under the request: the reply still removes the goods it named.
    auto& items = screen->collectionViewModel()->modelItemArray();
    // Without g1, g2 moves from row 1 to row 0. A delete by the old row 1 would take g3 and leave
    // g2.
    items.erase(items.begin());
    screen->reloadData();
    service.release("GET", RequestManagerOfCollection::kDeletePath);
    settle();
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kDeletePath, "gid"), "g2");
    EXPECT_EQ(gids(*screen), (std::vector<std::string>{"g3"}));
    // The delete is posted once, and as the room is on top, the screen does not answer it with a
    // reload.
    EXPECT_EQ(changes, 1);
    sys::NotificationCenter::defaultCenter().removeObserver(screen.get());

    // This reply has no uuid_data and no goods, which covers both the missing strip and the
    // refusal to share.
    service.reply("GET", kRoomPath, R"({"errCode":200,"data":{"nextpage":"0","list":[]}})");
    screen->requestData(0);
    settle();
    EXPECT_EQ(screen->referenceSizeForHeaderInSection(*screen->collectionView(), layout, 0).height,
              0)
        << "no owner, no strip";
    screen->onClickShare();
    EXPECT_FALSE(screen->shareView()) << "an empty room is not shared";
}

// Follows the picks from the hub to the service and back to the room, then opens the share panel.
TEST_F(DressRoomGoodsDisplayVCTest, PicksFromTheHubAreAddedAndTheRoomReloads) {
    const auto screen = openRoom();
    screen->onClickAdd();
    // The clock moves on and the loop runs so that the hub's push is complete before the top
    // screen is read.
    clock().advance(1);
    loop().runUntilIdle();
    const auto hub = std::dynamic_pointer_cast<GoddessDressRoomVC>(navigator->topViewController());
    ASSERT_TRUE(hub);
    ASSERT_EQ(hub->cart(), screen->cart());
    EXPECT_EQ(screen->cart()->addButtonTitle(), "收藏");
    EXPECT_TRUE(screen->cart()->showBottomList());

    // The first load is already counted here, so the difference later on is the reload alone.
    const auto requestsBefore = service.requests("GET", kRoomPath).size();
    auto first = std::make_shared<GoodsItem>();
    first->setGid(std::string("g7"));
    auto second = std::make_shared<GoodsItem>();
    second->setGid(std::string("g8"));
    // Calls the delegate method directly, so the cart itself holds no picks in this test.
    screen->GoodsShoppingCartSubmit({first, second});
    settle();
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "gid"), "g7,g8");
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "fid"), "r1");
    EXPECT_EQ(navigator->topViewController(), screen);
    settle();
    // Exactly one more request depends on the order in the reply: the post comes while the hub is
    // on top, and the pop after it.
    EXPECT_EQ(service.requests("GET", kRoomPath).size(), requestsBefore + 1)
        << "the change heard while the hub was on top reloads the room";

    screen->onClickShare();
    ASSERT_TRUE(screen->shareView());
    const auto panel = screen->shareView();
    // A second press while the panel is up must leave the same panel in place.
    screen->onClickShare();
    EXPECT_EQ(screen->shareView(), panel) << "one panel at a time";
}

// A refused add must leave the picks, the hub and the ability to confirm again as they were.
TEST_F(DressRoomGoodsDisplayVCTest, ARefusedAddKeepsThePicksInTheCart) {
    const auto screen = openRoom();
    screen->onClickAdd();
    clock().advance(1);
    loop().runUntilIdle();
    const auto cart = screen->cart();
    ASSERT_TRUE(cart);
    auto first = std::make_shared<GoodsItem>();
    first->setGid(std::string("g7"));
    auto second = std::make_shared<GoodsItem>();
    second->setGid(std::string("g8"));
    cart->saveGoods(first);
    cart->saveGoods(second);

    // The errCode of 500 makes the add fail, and its errMsg is the text expected among the toasts.
    service.reply("GET", RequestManagerOfCollection::kAddPath,
                  R"({"errCode": 500, "errMsg": "试衣间已满"})");
    // Goes through the cart this time, which passes its saved picks to the screen as its delegate.
    cart->submitShoppingCart();
    settle();
    // The hub's own pages may fail and say so too, in either order: the refusal is among them.
    const auto shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "试衣间已满"), shown.end());
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 2u) << "the picks wait for another try";
    EXPECT_NE(navigator->topViewController(), screen);

    // The second confirm gets through because the failed reply cleared adding_, and the cart still
    // sends both gids.
    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode": 200, "data": {}})");
    cart->submitShoppingCart();
    settle();
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "gid"), "g7,g8");
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 0u) << "emptied once the room took them";
    EXPECT_EQ(navigator->topViewController(), screen);
}

// The service has changed the room even if the user has left, so the post must not depend on the
// screen. Both kinds of change run through the same steps.
TEST_F(DressRoomGoodsDisplayVCTest, ARoomChangeAnsweredAfterTheScreensWentStillReachesTheRoomList) {
    struct Case {
        const char* change;
        const char* path;
        // Starts the change on an open screen; the reply is held before this is called.
        std::function<void(DressRoomGoodsDisplayVC&)> send;
    };
    const std::vector<Case> cases{
        {"a delete", RequestManagerOfCollection::kDeletePath,
         [this](DressRoomGoodsDisplayVC& screen) {
             screen.onClickEdit();
             // Row 0 is g1 of the scripted page, and one delete request is enough for this case.
             screen.goodsCellDelete(*cellAt(screen, 0));
         }},
        {"an add from the hub", RequestManagerOfCollection::kAddPath,
         [](DressRoomGoodsDisplayVC& screen) {
             screen.onClickAdd();
             auto pick = std::make_shared<GoodsItem>();
             pick->setGid(std::string("g7"));
             screen.cart()->saveGoods(pick);
             screen.cart()->submitShoppingCart();
         }},
    };
    // Noted before a room is pushed, so each case can return to it and check that the reply did
    // not move the navigator.
    const auto root = navigator->topViewController();
    for (const Case& c : cases) {
        int changes = 0;
        // The fixture is the observer here, since the screen will be gone when the post comes.
        sys::NotificationCenter::defaultCenter().addObserver(
            this, NOTI_DRESSROOM_COLLECTIONCHANGED, [&](const sys::Notification&) { ++changes; });
        auto screen = openRoom();
        service.hold("GET", c.path);
        c.send(*screen);
        // The request must have reached the service before the screen goes, or the case would not
        // test a late reply.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", c.path) == 1; }))
            << c.change;
        navigator->popToViewController(root, false);
        // The pop drops the navigator's reference and this drops the test's own, so the reply
        // finds no screen.
        screen.reset();
        loop().runUntilIdle();
        service.release("GET", c.path);
        // Waits for the post itself, which is the one effect left to see without a screen.
        EXPECT_TRUE(loop().runUntil([&] { return changes == 1; })) << c.change;
        EXPECT_EQ(navigator->topViewController(), root) << c.change;
        sys::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

// The picks stay in the cart until the reply, so a second confirm would send g7 again if adding_
// did not stop it.
TEST_F(DressRoomGoodsDisplayVCTest, ConfirmingAgainWhileTheAddIsOnItsWaySendsNoSecondAdd) {
    const auto screen = openRoom();
    screen->onClickAdd();
    clock().advance(1);
    loop().runUntilIdle();
    auto pick = std::make_shared<GoodsItem>();
    pick->setGid(std::string("g7"));
    screen->cart()->saveGoods(pick);
    service.hold("GET", RequestManagerOfCollection::kAddPath);
    screen->cart()->submitShoppingCart();
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kAddPath) == 1; }));
    // Sent while the first add is still held, which is when adding_ is true.
    screen->cart()->submitShoppingCart();
    loop().runUntilIdle();
    service.release("GET", RequestManagerOfCollection::kAddPath);
    // An empty cart shows that the first add's reply has been handled before the requests are
    // counted.
    ASSERT_TRUE(loop().runUntil([&] { return screen->cart()->goodsCountOfShoppingCart() == 0; }));
    settle();
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 1u);
}

// Neither the pending page request, the button handlers nor the notification observer may keep a
// popped screen alive.
TEST_F(DressRoomGoodsDisplayVCTest, ARoomScreenGoneBeforeItsPageIsLeftAlone) {
    service.hold("GET", kRoomPath);
    // A weak pointer outside the block lets the test watch the screen without holding it.
    std::weak_ptr<DressRoomGoodsDisplayVC> weakScreen;
    {
        auto screen = sys::ViewController::make<DressRoomGoodsDisplayVC>();
        screen->setModel(room);
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        weakScreen = screen;
        navigator->popViewControllerAnimated(false);
    }
    loop().runUntilIdle();
    EXPECT_TRUE(weakScreen.expired());
    // The page arrives after its screen was freed, so the reply has no screen to fill.
    service.release("GET", kRoomPath);
    loop().runUntilIdle();
    // The observer was added while the view loaded; a post now must pass over the screen that is
    // gone.
    sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_COLLECTIONCHANGED);
    EXPECT_TRUE(toasts().empty());
}

}  // namespace
