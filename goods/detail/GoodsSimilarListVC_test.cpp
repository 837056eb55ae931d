/*
 * Drives the similar-goods list, and the add-cart list it derives from, against scripted service
 * replies and a clock the tests move by hand. A like is followed from the tap through the goods'
 * tick, the basket and the count label to the request and its answer, with a refusal undoing what
 * the tap had shown. The first test wires the list itself, the second reaches it through the
 * detail screen so that both share one basket, and the third covers the base list. The fixture's
 * cart and opener carry the results that the tests read back.
 */
#include "goods/detail/GoodsSimilarListVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsRM.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsSimilarVCDelegate.h"
#include "platform/uikit/Label.h"
#include "summon/SummonTest.h"
#include "ui/TNListModel.h"
#include "wardrobe/DressRoomModelItem.h"

namespace {

constexpr const char* kSimilarLike = "/api/goods/goods_collection";
// Two goods, matching the size that open() waits for; a page with another number of goods would
// let that wait run out.
constexpr const char* kSimilarPage =
    R"({"errCode":200,"data":{"nextpage":"0","list":[{"gid":"s1","price":"10"},{"gid":"s2","price":"20"}]}})";

// Plays both delegates, the list's opener and the cart's receiver, and records what they are told.
// Submits are kept as lists of goods ids, so a test can compare both how often goods were handed
// on and which ones.
struct BasketOpener : GoodsSimilarVCDelegate, GoodsShoppingCartDelegate {
    int panels = 0;
    std::vector<std::vector<std::string>> submits;
    void goodsSimilarVCShowFavGoodsView() override { ++panels; }
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override {
        std::vector<std::string> gids;
        for (const auto& item : goods) gids.push_back(item->gid());
        submits.push_back(gids);
    }
};

class GoodsSimilarListVCTest : public SummonTest {
protected:
    // at() throws for a row that is not loaded, so the list has to be open first; an entry that is
    // not a GoodsItem comes back as null.
    std::shared_ptr<GoodsItem> shown(const GoodsAddCartVC& screen, std::size_t row) const {
        return std::dynamic_pointer_cast<GoodsItem>(
            screen.collectionViewModel()->modelItemArray().at(row));
    }
    // Pushes the screen and turns the loop until its two goods have arrived. It returns void
    // because ASSERT_TRUE leaves the function with a plain return.
    template <class Screen>
    void open(const std::shared_ptr<Screen>& screen) {
        navigator->pushViewController(screen, false);
        ASSERT_TRUE(loop().runUntil(
            [&] { return screen->collectionViewModel()->modelItemArray().size() == 2; }));
    }

    std::shared_ptr<GoodsShoppingCart> cart = std::make_shared<GoodsShoppingCart>();
    // The list holds its delegate weakly, so the fixture must own the opener for as long as a test
    // expects calls on it.
    std::shared_ptr<BasketOpener> opener = std::make_shared<BasketOpener>();
};

// Follows an accepted like and then a refused one on the same list, so the refusal has to take
// back its own goods and leave the first in the basket.
TEST_F(GoodsSimilarListVCTest, LikesFillTheBasketAtOnceAndARefusalTakesItBack) {
    service.reply("GET", GoodsSimilarListVC::kPath, kSimilarPage);
    service.reply("GET", kSimilarLike, R"({"errCode":200,"data":{}})");
    auto manager = std::make_shared<GoodsDetailOfGoodsRM>();
    // This value has to come back as "type" in the like request, which shows that the like goes
    // out through the manager given to the list.
    manager->setSourceType("1");
    manager->setSourceID("5");
    auto goddess = std::make_shared<UserInfo>();
    goddess->setUserID(std::string(kGoddessID));
    const auto similar = sys::ViewController::make<GoodsSimilarListVC>();
    similar->setGid("g1");
    similar->setGoddess(goddess);
    similar->setCart(cart);
    similar->setDelegate(opener);
    similar->setRequestManager(manager);
    open(similar);
    EXPECT_EQ(similar->title(), GoodsSimilarListVC::kTitle);
    EXPECT_EQ(service.requests("GET", GoodsSimilarListVC::kPath).at(0).queryValue("gid"), "g1");
    // With nothing liked yet, the tap on the count must show the hint and leave the opener alone.
    similar->onClickFavCount();
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoodsSimilarListVC::kChooseOne));
    EXPECT_EQ(opener->panels, 0);

    // The label is read before the loop turns again, so the "1" cannot come from the service's
    // answer.
    similar->goodsCellSelectedItem(shown(*similar, 0));
    EXPECT_EQ(similar->favCountLabel()->text(), "1") << "without waiting";
    ASSERT_TRUE(loop().runUntil([&] { return service.requests("GET", kSimilarLike).size() == 1; }));
    const auto like = service.requests("GET", kSimilarLike).at(0);
    EXPECT_EQ(like.queryValue("gid"), "s1");
    EXPECT_EQ(like.queryValue("uid"), kGoddessID);
    EXPECT_EQ(like.queryValue("type"), "1");
    loop().runUntilIdle();
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 1u);

    // Replaces the accepting reply from here on, so the next like is refused.
    service.reply("GET", kSimilarLike, R"({"errCode":400,"errMsg":"不行","data":{}})");
    // The pointer is kept so that the same goods can be checked twice: ticked right after the tap,
    // unticked once the refusal has arrived.
    const auto refused = shown(*similar, 1);
    similar->goodsCellSelectedItem(refused);
    EXPECT_TRUE(refused->isSel());
    ASSERT_TRUE(loop().runUntil([&] { return shows(GoodsSimilarListVC::kRequestFailed); }));
    EXPECT_FALSE(refused->isSel());
    // The basket went from 1 to 2 with the second like and is back at 1, holding the accepted
    // goods.
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 1u);
    EXPECT_EQ(similar->favCountLabel()->text(), "1");
    // The same tap that gave the hint over an empty basket now asks the opener for the panel,
    // once.
    similar->onClickFavCount();
    EXPECT_EQ(opener->panels, 1);
}

// A refusal answered later puts the like back in the detail's basket and count, also when the
// list has gone; for a session that ended meanwhile it does nothing at all.
TEST_F(GoodsSimilarListVCTest, ALateRefusalBelongsToTheSessionThatLiked) {
    // One way the time between the like and its refusal can pass: whether the list is left, what
    // happens to the session, and whether the refusal may still have an effect.
    struct Case {
        const char* name;
        bool leaveList;
        std::function<void()> meanwhile;
        bool answered;  // the refusal reaches the basket and shows its alert
    };
    const Case cases[] = {
        {"on the list", false, [] {}, true},
        {"list gone", true, [] {}, true},
        {"logout before the reply", true, [] { UserCenter::sharedInstance().logout(); }, false},
        {"another man signed in before the reply", true,
         [] {
             // The first session ends before the second begins, so the late refusal meets a
             // signed-in user who did not send the like.
             UserCenter::sharedInstance().logout();
             signIn("1002", "周原", 1);
         },
         false},
    };
    const std::string detailPath = "/api/goods/scene_list";
    service.reply("GET", detailPath, R"({"errCode":200,"data":{"list":[{"gid":"g1"}]}})");
    service.reply("GET", GoodsSimilarListVC::kPath, kSimilarPage);
    service.reply("GET", kSimilarLike, R"({"errCode":400,"errMsg":"不行","data":{}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in again for each case, because the last two leave the first man's session ended.
        signInMan();
        auto goddess = std::make_shared<UserInfo>();
        goddess->setUserID(std::string(kGoddessID));
        const auto detail = sys::ViewController::make<GoodsDetailOfGoodsVC>();
        detail->setGid("g1");
        detail->setGoddess(goddess);
        navigator->pushViewController(detail, false);
        ASSERT_TRUE(loop().runUntil([&] { return detail->displayArray().size() == 1; }));
        detail->onClickSimilar();
        // Lets the push transition run out before the top controller is taken as the similar list.
        clock().advance(sys::ViewController::kTransitionDuration);
        auto similar =
            std::dynamic_pointer_cast<GoodsSimilarListVC>(navigator->topViewController());
        ASSERT_TRUE(similar);
        ASSERT_TRUE(loop().runUntil(
            [&] { return similar->collectionViewModel()->modelItemArray().size() == 2; }));

        // Keeps the answer back, so that leaving the list and changing the session surely happen
        // between the request and its refusal.
        service.hold("GET", kSimilarLike);
        // Owning the goods here keeps them readable after the list that showed them is gone.
        const auto goods = shown(*similar, 0);
        similar->goodsCellSelectedItem(goods);
        // The basket and label checked are the detail's, not the list's, which proves the like
        // reaches the screen below without waiting for the service.
        EXPECT_EQ(detail->cart()->goodsCountOfShoppingCart(), 1u) << "shown at once";
        EXPECT_EQ(detail->favCountLabel()->text(), "1");
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", kSimilarLike) == 1; }));
        const std::weak_ptr<GoodsSimilarListVC> list = similar;
        if (c.leaveList) {
            navigator->popViewControllerAnimated(false);
            // Drops the test's own reference; if the list then expires, the waiting request is not
            // what keeps it alive.
            similar.reset();
            loop().runUntilIdle();
            ASSERT_TRUE(list.expired());
        }
        // Has to stay between the waiting request and its release; after the release the refusal
        // could be handled under the old session.
        c.meanwhile();
        service.release("GET", kSimilarLike);
        settle();
        // Checks both directions: the alert must appear while the session lasts and must be absent
        // once it has ended.
        EXPECT_EQ(shows(GoodsSimilarListVC::kRequestFailed), c.answered);
        if (c.answered) {
            EXPECT_FALSE(goods->isSel());
            EXPECT_EQ(detail->cart()->goodsCountOfShoppingCart(), 0u);
            EXPECT_EQ(detail->favCountLabel()->text(), "") << "no count over an empty basket";
        }
        // Otherwise the next case could find this case's alert and take it for its own.
        clock().advance(2);  // the toast goes
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

// Opens the base list in its three forms and checks which path it asks, which room id it sends and
// which title it shows, then tests picking with a cart that submits on one tap.
TEST_F(GoodsSimilarListVCTest, TheAddCartListsAskTheirPoolAndPickByTheCart) {
    struct Case {
        std::shared_ptr<DressRoomModelItem> room;
        std::int64_t type;
        std::string path, fid, title;
    };
    auto room = std::make_shared<DressRoomModelItem>();
    room->setValueForKey(sys::Value("8"), "id");
    room->setValueForKey(sys::Value("约会穿搭"), "title");
    // A room sends its id as "fid" and puts its title before the suffix; without a room the type
    // decides between the shop path and the room path, and "fid" stays empty.
    const std::vector<Case> cases{
        {room, 0, GoodsAddCartVC::kRoomPath, "8", "约会穿搭の试衣间"},
        {nullptr, GoodsAddCartVC::kShopType, GoodsAddCartVC::kShopPath, "", "我の男装店"},
        {nullptr, 0, GoodsAddCartVC::kRoomPath, "", "我の收藏"},
    };
    cart->setDelegate(opener);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        service.reply("GET", c.path, kSimilarPage);
        // The first and third cases ask the same path, so the requests made so far are counted;
        // at(asked) is then the request of the list opened next.
        const auto asked = service.requests("GET", c.path).size();
        const auto list = sys::ViewController::make<GoodsAddCartVC>();
        list->setModel(c.room);
        list->setType(c.type);
        list->setCart(cart);
        open(list);
        EXPECT_EQ(list->title(), c.title);
        // A missing "fid" and an empty one count as the same here.
        EXPECT_EQ(service.requests("GET", c.path).at(asked).queryValue("fid").value_or(""), c.fid);
    }
    // One tap of a single-pick cart hands that goods on, even one the cart held already.
    const auto list = std::dynamic_pointer_cast<GoodsAddCartVC>(navigator->topViewController());
    cart->setIsCleanCartWhenSubmit(false);
    // Puts s1 in the cart before the tap, so the tap meets goods already held; it must still
    // submit s1 once instead of removing it or handing on nothing.
    cart->saveGoods(shown(*list, 0));
    list->goodsCellSelectedItem(shown(*list, 0));
    ASSERT_EQ(opener->submits.size(), 1u);
    EXPECT_EQ(opener->submits[0], std::vector<std::string>{"s1"});
}

}  // namespace
