/*
 * Checks the cart's contents, its notifications and what its delegate receives, first on a plain
 * cart and then on the chat cart. Helpers build goods from JSON and reduce lists to their gids, so
 * that order and membership can be compared in one line. A running count of posted changes shows
 * which operations are silent. Several tests build on the state left by their earlier steps, so
 * the expected totals accumulate.
 */
#include "goods/detail/GoodsShoppingCart.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "platform/foundation/Json.h"
#include "testing/SandboxTest.h"

namespace {

// Records each submit, along with the cart's size at that moment, which tells whether the cart was
// emptied before or after the call. The cart pointer must be set before a submit reaches it.
struct Receiver : GoodsShoppingCartDelegate {
    std::vector<std::vector<std::shared_ptr<GoodsItem>>> submits;
    std::vector<std::size_t> sizesDuringCall;
    GoodsShoppingCart* cart = nullptr;
    int omnibuses = 0;
    bool takesOmnibus = true;
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override {
        submits.push_back(goods);
        sizesDuringCall.push_back(cart->goodsCountOfShoppingCart());
    }
    bool implementsSubmitOmnibus() const override { return takesOmnibus; }
    void GoodsShoppingCartSubmitOmnibus(const std::shared_ptr<OmnibusModel>&) override {
        ++omnibuses;
    }
};

// Each call makes a separate record, so two calls with the same gid test equality rather than
// identity.
std::shared_ptr<GoodsItem> goods(const std::string& gid) {
    auto item = std::make_shared<GoodsItem>();
    item->parseData(TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(
        R"({"gid":")" + gid + R"(","price":"9","point":"5","status":"1","share_url":"s"})")));
    return item;
}

std::vector<std::string> gids(const std::vector<std::shared_ptr<GoodsItem>>& list) {
    std::vector<std::string> ids;
    for (const auto& item : list) ids.push_back(item->gid());
    return ids;
}

class GoodsShoppingCartTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The counter is bound before the test body runs, so it sees the first change too.
        changes = &count(NOTI_GOODSSHOPINGCHANGED);
    }
    int posted() const { return *changes; }

    GoodsShoppingCart cart;
    const int* changes = nullptr;
};

TEST_F(GoodsShoppingCartTest, ATapTogglesAndMovesARepickToTheEnd) {
    const auto a = goods("a");
    cart.changedGoods(a);
    cart.changedGoods(goods("b"));
    EXPECT_EQ(gids(cart.shoppingCartList()), (std::vector<std::string>{"a", "b"}));
    cart.changedGoods(goods("a"));  // another record of the same goods
    cart.changedGoods(a);
    EXPECT_EQ(gids(cart.shoppingCartList()), (std::vector<std::string>{"b", "a"}));
    // Four changes were posted: a added, b added, a removed through its other record, a added
    // again at the end.
    EXPECT_EQ(posted(), 4);

    cart.changedGoods(goods("c"));
    cart.changedGoods(goods("c"));
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 2u);
    // Adding and removing c posts twice more and leaves b and a.
    EXPECT_EQ(posted(), 6);
}

TEST_F(GoodsShoppingCartTest, SaveAndRemoveChangeOnlyWhatIsThere) {
    const auto shown = goods("a");
    cart.saveGoods(shown);
    cart.saveGoods(goods("a"));
    cart.removeGoods(goods("z"));
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 1u);
    // Only the first save changed the cart; the repeated save and the removal of an absent goods
    // posted nothing.
    EXPECT_EQ(posted(), 1);

    const auto stored = cart.shoppingCartList().front();
    EXPECT_NE(stored, shown) << "the cart keeps its own copy";
    EXPECT_TRUE(stored->isSel());
    EXPECT_FALSE(shown->isSel());
    // The JSON gave a point of 5 and a share_url of s, yet neither shows on the stored record: the
    // cart's copy does not carry every field.
    EXPECT_FALSE(stored->pointText().has_value());
    EXPECT_EQ(stored->soldType(), 0);
    EXPECT_EQ(stored->share_url(), "");
    EXPECT_TRUE(cart.isGoodsInShoppingCart(goods("a")));

    const auto before = cart.shoppingCartList();
    cart.removeGoods(shown);
    EXPECT_EQ(before.size(), 1u) << "a snapshot does not follow later changes";
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u);
    // One post for the save and one for the removal.
    EXPECT_EQ(posted(), 2);
}

TEST_F(GoodsShoppingCartTest, ASubmitHandsOverASnapshotAndEmptiesQuietly) {
    const auto receiver = std::make_shared<Receiver>();
    receiver->cart = &cart;
    cart.setDelegate(receiver);
    cart.submitShoppingCart();
    cart.saveGoods(goods("a"));
    cart.saveGoods(goods("b"));
    cart.submitShoppingCart();
    ASSERT_EQ(receiver->submits.size(), 2u);
    EXPECT_TRUE(receiver->submits[0].empty()) << "an empty cart is submitted too";
    EXPECT_EQ(gids(receiver->submits[1]), (std::vector<std::string>{"a", "b"}))
        << "the delegate's list survives the emptying";
    // Both goods were still in the cart while the delegate was being called, so the emptying comes
    // afterwards.
    EXPECT_EQ(receiver->sizesDuringCall[1], 2u);
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u);
    EXPECT_EQ(posted(), 2) << "emptying posts nothing";

    cart.setIsCleanCartWhenSubmit(false);
    cart.saveGoods(goods("c"));
    cart.submitShoppingCart();
    cart.submitShoppingCart();
    // Submits 2 and 3 both come from this part; finding c in the second of them shows that the
    // cart kept its pick after the first.
    EXPECT_EQ(gids(receiver->submits[3]), (std::vector<std::string>{"c"}));
    // Cleaning on submit is still off here, which has no effect on an omnibus.
    cart.submitOmnibus(nullptr);
    EXPECT_EQ(receiver->omnibuses, 1);
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u) << "an omnibus always empties the cart";

    receiver->takesOmnibus = false;
    cart.saveGoods(goods("d"));
    cart.submitOmnibus(nullptr);
    // The count stays at 1 because a delegate that declines omnibuses is not called, while the
    // cart empties all the same.
    EXPECT_EQ(receiver->omnibuses, 1);
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u);

    cart.setDelegate({});
    cart.setIsCleanCartWhenSubmit(true);
    cart.saveGoods(goods("e"));
    cart.submitShoppingCart();
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u) << "no delegate: still emptied";
}

TEST_F(GoodsShoppingCartTest, TheChatCartKeepsPicksForTheSameManOnly) {
    auto& chatCart = GoodsShoppingCartOfChat::sharedInstance();
    EXPECT_EQ(&chatCart, &GoodsShoppingCartOfChat::sharedInstance());
    const auto man = [](const char* id) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string(id));
        return user;
    };
    const auto chat = std::make_shared<Receiver>();
    // The chat cart has no customer yet, so this pick belongs to nobody.
    chatCart.saveGoods(goods("stale"));
    chatCart.preparePickingFor(man("1001"), chat);
    EXPECT_EQ(chatCart.goodsCountOfShoppingCart(), 0u) << "picks of nobody known go";
    EXPECT_EQ(chatCart.addButtonTitle(), "推荐给他");
    EXPECT_TRUE(chatCart.showBottomList());
    EXPECT_EQ(chatCart.delegate(), chat);
    chatCart.saveGoods(goods("a"));

    // A new record with the same user ID counts as the same man.
    chatCart.preparePickingFor(man("1001"), chat);
    EXPECT_EQ(gids(chatCart.shoppingCartList()), (std::vector<std::string>{"a"}));
    chatCart.preparePickingFor(man("1002"), chat);
    EXPECT_EQ(chatCart.goodsCountOfShoppingCart(), 0u);
    EXPECT_EQ(chatCart.customer()->userID(), "1002");
}

}  // namespace
