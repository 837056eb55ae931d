/*
 * Runs the goods lists against a service with scripted replies and checks the queries they send,
 * where a selected person leads, and how adding to the collection succeeds, fails and is repeated.
 * Replies are set before the action that asks for them; the loop then runs until the request or
 * its effect is seen. The clock is moved past the transition before the tests look at the top
 * screen.
 */
#include "goods/catalogue/GoddessCollectionListVC.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsFavUserListVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsOfBuyListVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsShoppingCartVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/GoddessDressRoomVC.h"

namespace {

// The screen's own kPath has no leading slash; the requests are looked up here with one.
constexpr const char* kCollectionPath = "/api/goods/ns_collection_list";
constexpr const char* kEmptyPage = R"({"errCode":200,"data":{"nextpage":"0","list":[]}})";

std::shared_ptr<GoodsItem> pick(const std::string& gid) {
    auto item = std::make_shared<GoodsItem>();
    item->setGid(gid);
    return item;
}

class SmallGoodsListsTest : public GoodsCatalogueTest {
protected:
    // Reads the oldest request, so two calls for one path look at the same query. A request
    // without the key gives "(none)" and no request gives an empty text, which keeps the two
    // failures apart. EXPECT is used because ASSERT cannot leave a function that returns a value.
    std::string firstQuery(const std::string& path, const std::string& key) {
        EXPECT_TRUE(loop().runUntil([&] { return !service.requests("GET", path).empty(); }));
        const auto sent = service.requests("GET", path);
        return sent.empty() ? "" : sent.front().queryValue(key).value_or("(none)");
    }
};

TEST_F(SmallGoodsListsTest, PurchasesAndLikersAskForTheirFirstPage) {
    service.reply("GET", GoodsOfBuyListVC::kPath, kEmptyPage);
    auto bought = sys::ViewController::make<GoodsOfBuyListVC>();
    navigator->pushViewController(bought, false);
    EXPECT_EQ(bought->title(), GoodsOfBuyListVC::kTitle);
    EXPECT_EQ(firstQuery(GoodsOfBuyListVC::kPath, "uid"), "2001") << "the signed-in user's";

    service.reply("GET", GoodsFavUserListVC::kPath,
                  R"({"errCode":200,"data":{"nextpage":"0","list":[{"uid":"1001","sex":"1"}]}})");
    auto likers = sys::ViewController::make<GoodsFavUserListVC>();
    likers->setGid("30001");
    navigator->pushViewController(likers, false);
    EXPECT_EQ(firstQuery(GoodsFavUserListVC::kPath, "gid"), "30001");
    EXPECT_EQ(firstQuery(GoodsFavUserListVC::kPath, "nextpage"), "0");
    auto man = std::make_shared<PeopleModelItem>();
    man->setUserID(std::string("1001"));
    man->setGender(1);
    // The person is built here and handed straight to the selection method, so this check does not
    // wait for the listed row to load.
    likers->TNBaseTableViewControllerItemSelected(man, {0, 0});
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_TRUE(std::dynamic_pointer_cast<NormalUserProfileVC>(navigator->topViewController()));
}

TEST_F(SmallGoodsListsTest, TheCollectionKeepsThePicksUntilTheServiceTookThem) {
    service.reply("GET", kCollectionPath, kEmptyPage);
    // The first add is refused, which lets the same cart be confirmed twice: once in vain and once
    // with success.
    service.reply("GET", RequestManagerOfCollection::kAddPath,
                  R"({"errCode":400,"errMsg":"收藏失败","data":{}})");
    int added = 0;
    // The observer writes to a local variable, so it has to be removed before the test returns.
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_GOODS_COLLECTION_ADD, [&](const sys::Notification&) { ++added; });
    const auto collection = std::dynamic_pointer_cast<GoddessCollectionListVC>(
        GlobalConfig::viewController("GoddessCollectionListVC"));
    ASSERT_TRUE(collection) << "made by class name";
    navigator->pushViewController(collection, false);
    EXPECT_EQ(firstQuery(kCollectionPath, "nextpage"), "0");
    collection->onClickAdd();
    clock().advance(sys::ViewController::kTransitionDuration);
    ASSERT_TRUE(std::dynamic_pointer_cast<GoddessDressRoomVC>(navigator->topViewController()));
    const auto cart = collection->cart();
    EXPECT_EQ(cart->addButtonTitle(), "收藏");
    cart->changedGoods(pick("11"));
    cart->changedGoods(pick("12"));

    cart->submitShoppingCart();
    // The alert shows that the refusal has been handled; only then do the count of picks and of
    // notifications mean anything.
    ASSERT_TRUE(loop().runUntil([&] { return shows("收藏失败"); }));
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).at(0).queryValue("gid"),
              "11,12");
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 2u) << "the picks are kept for another try";
    EXPECT_EQ(added, 0);

    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode":200,"data":{}})");
    // This goes out only because the refusal cleared adding_, and it sends the same two picks
    // again.
    cart->submitShoppingCart();
    ASSERT_TRUE(loop().runUntil([&] { return added == 1; }));
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 0u);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), collection);
    // One request came from opening the screen and the second from the add notification, posted
    // while the picking screen was still on top.
    EXPECT_TRUE(loop().runUntil([&] {
        return service.requests("GET", kCollectionPath).size() == 2;
    })) << "covered when the goods came, the list loads again";
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SmallGoodsListsTest, ConfirmingAgainWhileTheAddIsOnItsWaySendsNoSecondAdd) {
    service.reply("GET", kCollectionPath, kEmptyPage);
    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode":200,"data":{}})");
    const auto collection = std::dynamic_pointer_cast<GoddessCollectionListVC>(
        GlobalConfig::viewController("GoddessCollectionListVC"));
    navigator->pushViewController(collection, false);
    collection->onClickAdd();
    const auto cart = collection->cart();
    cart->changedGoods(pick("11"));
    auto review = sys::ViewController::make<GoodsShoppingCartVC>();
    // The review screen shares the collection's cart, so its button and the cart's own submit end
    // in the same delegate call.
    review->setCart(cart);
    navigator->pushViewController(review, false);
    clock().advance(sys::ViewController::kTransitionDuration);
    ASSERT_TRUE(review->bottomButton());

    // Holding the answer keeps the first add under way while the further confirms are made;
    // without it the answer could arrive in between.
    service.hold("GET", RequestManagerOfCollection::kAddPath);
    review->bottomButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kAddPath) == 1; }));
    review->bottomButton()->sendActions(sys::ControlEvent::TouchUpInside);
    cart->submitShoppingCart();  // the picking bar's confirm
    // Gives a wrongly sent second add the time to go out while the first is still unanswered.
    loop().runUntilIdle();
    service.release("GET", RequestManagerOfCollection::kAddPath);
    ASSERT_TRUE(loop().runUntil([&] { return cart->goodsCountOfShoppingCart() == 0; }));
    // Runs what the answer set off, so that a late extra add would still be counted below.
    loop().runUntilIdle();
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 1u)
        << "one add per confirm";

    // The success emptied the cart, and a submit without goods returns at once, so a new pick is
    // needed to show that adding_ was cleared.
    cart->changedGoods(pick("12"));
    cart->submitShoppingCart();
    ASSERT_TRUE(loop().runUntil([&] {
        return service.requests("GET", RequestManagerOfCollection::kAddPath).size() == 2;
    })) << "once answered, the next confirm adds again";
}

}  // namespace
