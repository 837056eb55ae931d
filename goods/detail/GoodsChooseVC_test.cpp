/*
 * Drives the goods picking screen against scripted replies and a real shopping cart, from the
 * requests it sends on opening to the gids the cart's delegate receives. The fixture scripts the
 * list replies and prepares the cart; open() then pushes the screen and lets the loop and settle()
 * deliver the answers before a test looks at the result. A reply that matters to the opening has
 * to be scripted before open(), because the screen asks while it opens. The picking screen and the
 * review page pushed from it share one cart, so the tests change it on one page and check the bars
 * and marks on the other.
 */
#include "goods/detail/GoodsChooseVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsDisplayView.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsShoppingCartVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "ui/TNListModel.h"
#include "ui/TitleView.h"

namespace {

// Tests pick by row, so the order here decides the gids they expect: row 0 is g1 and row 3 is g4.
// Both list requests get this same page.
constexpr const char* kPage =
    R"({"errCode":200,"data":{"list":[{"gid":"g1","title":"A","price":"10"},
    {"gid":"g2","title":"B","price":"20"},{"gid":"g3","title":"C","price":"30"},
    {"gid":"g4","title":"D","price":"40"}],"nextpage":"0","msg":""}})";

// Keeps one inner list per submit, so {{"g1", "g3"}} means a single submit of two goods, not two
// submits of one. The gids are copied out at that moment, so later changes to the items leave the
// record as it was.
struct PickReceiver : GoodsShoppingCartDelegate {
    std::vector<std::vector<std::string>> submits;
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override {
        std::vector<std::string> gids;
        for (const auto& item : goods) gids.push_back(item->gid());
        submits.push_back(gids);
    }
};

class GoodsChooseVCTest : public GoodsCatalogueTest {
protected:
    void SetUp() override {
        GoodsCatalogueTest::SetUp();
        service.reply("GET", "/api/search/sort_list", R"({"errCode":200,"data":[]})");
        service.reply("POST", "/api/search/listbysort_new", kPage);
        service.reply("GET", "/api/search/listbywordprecision", kPage);
        // The fixture holds the receiver as a member, so it lives through the whole test whatever
        // kind of reference the cart keeps to it.
        cart->setDelegate(receiver);
        cart->setAddButtonTitle(std::string("推荐给他"));
        // With the bottom list on, picks gather in the cart until a confirm.
        // ASinglePickSubmitsAtOnce turns it off, and there the first pick is already the submit.
        cart->setShowBottomList(true);
    }
    // The cart and the man go in before the push, since the first requests already carry his id.
    // Tests that don't care about a wanted category pass null for him.
    std::shared_ptr<GoodsChooseVC> open(std::shared_ptr<UserInfo> man) {
        auto screen = std::make_shared<GoodsChooseVC>();
        screen->setCart(cart);
        screen->setBoyInfo(std::move(man));
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        settle();
        return screen;
    }
    // A row outside the page throws from at() and fails the test there; an item that is not a
    // GoodsItem comes back as null.
    std::shared_ptr<GoodsItem> shown(const GoodsListVC& screen, std::size_t row) const {
        return std::dynamic_pointer_cast<GoodsItem>(
            screen.collectionViewModel()->modelItemArray().at(row));
    }
    std::shared_ptr<UserInfo> man() const {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("1001"));
        return user;
    }

    std::shared_ptr<GoodsShoppingCart> cart = std::make_shared<GoodsShoppingCart>();
    std::shared_ptr<PickReceiver> receiver = std::make_shared<PickReceiver>();
};

TEST_F(GoodsChooseVCTest, OpensOnTheMansWantedCategory) {
    service.reply("GET", "/api/tools/lack_info",
                  R"({"errCode":200,"data":{"tid":"101","name":"T恤"}})");
    const auto screen = open(man());
    EXPECT_EQ(service.requests("GET", "/api/tools/lack_info").at(0).queryValue("uid"), "1001");
    // The title comes from the name in the lack_info reply, while the list request below takes its
    // tid from the same reply.
    EXPECT_EQ(screen->titleView()->titleLabel()->text(), "T恤");
    const auto page = service.requests("POST", "/api/search/listbysort_new").at(0);
    EXPECT_EQ(page.formValue("tid"), "101");
    EXPECT_EQ(page.formValue("uid"), "1001");
    EXPECT_FALSE(screen->displayView()->show());
}

TEST_F(GoodsChooseVCTest, WithoutAWantedCategoryTheChooserOpens) {
    // The name is still filled in and just the tid is empty, which shows that the tid decides
    // whether the chooser opens.
    service.reply("GET", "/api/tools/lack_info",
                  R"({"errCode":200,"data":{"tid":"","name":"T恤"}})");
    const auto screen = open(man());
    EXPECT_TRUE(screen->displayView()->show());
    EXPECT_TRUE(service.requests("POST", "/api/search/listbysort_new").empty());
}

TEST_F(GoodsChooseVCTest, PicksThroughTheCartAndTheReview) {
    const auto screen = open(nullptr);
    screen->displayView()->viewShow(false, false);  // closing the chooser loads all goods
    settle();
    // An assertion, not an expectation, because the taps below index rows 0 to 2 of this page.
    ASSERT_EQ(screen->collectionViewModel()->modelItemArray().size(), 4u);
    EXPECT_FALSE(screen->confirmButton()->isEnabled());
    EXPECT_EQ(screen->numLabel()->text(), "");
    for (std::size_t row : {0u, 1u, 2u}) screen->goodsCellSelectedItem(shown(*screen, row));
    EXPECT_EQ(screen->numLabel()->text(), "3");
    EXPECT_TRUE(screen->confirmButton()->isEnabled());
    EXPECT_EQ(screen->confirmButton()->title(), "推荐给他");

    screen->onClickShoppingCart();
    loop().runUntilIdle();
    const auto review =
        std::dynamic_pointer_cast<GoodsShoppingCartVC>(navigator->topViewController());
    ASSERT_TRUE(review);
    EXPECT_EQ(review->collectionViewModel()->modelItemArray().size(), 3u);
    EXPECT_EQ(review->numLabel()->text(), "3");
    // Index 1 is the second pick, g2. Taking out the middle one leaves g1 and g3, so the submit
    // below also shows that their order is kept.
    const auto second =
        std::dynamic_pointer_cast<GoodsItem>(review->collectionViewModel()->modelItemArray()[1]);
    review->goodsCellSelectedItem(second);
    EXPECT_FALSE(second->isSel());
    EXPECT_EQ(review->collectionViewModel()->modelItemArray().size(), 3u) << "it stays, grey";
    EXPECT_EQ(review->numLabel()->text(), "2");
    EXPECT_EQ(screen->numLabel()->text(), "2") << "the picking bar hears the cart";
    review->onClickConfirm();
    EXPECT_EQ(receiver->submits, (std::vector<std::vector<std::string>>{{"g1", "g3"}}));
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 0u);
    EXPECT_EQ(review->numLabel()->text(), "") << "the bar follows the emptied cart";
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();
    // The confirm happened on the review page, yet after the pop the picking screen shows no count
    // and row 0 has lost its mark.
    EXPECT_EQ(screen->numLabel()->text(), "");
    EXPECT_FALSE(shown(*screen, 0)->isSel());
}

TEST_F(GoodsChooseVCTest, AfterAConfirmThatLeavesTheReviewOpenItsMarksFollowTheEmptiedCart) {
    const auto screen = open(nullptr);
    screen->displayView()->viewShow(false, false);
    settle();
    for (std::size_t row : {0u, 1u}) screen->goodsCellSelectedItem(shown(*screen, row));
    screen->onClickShoppingCart();
    loop().runUntilIdle();
    const auto review =
        std::dynamic_pointer_cast<GoodsShoppingCartVC>(navigator->topViewController());
    ASSERT_TRUE(review);
    review->onClickConfirm();
    ASSERT_EQ(cart->goodsCountOfShoppingCart(), 0u);
    const auto& items = review->collectionViewModel()->modelItemArray();
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        EXPECT_FALSE(std::dynamic_pointer_cast<GoodsItem>(item)->isSel())
            << "nothing shows as picked in an empty cart";
    }

    // The review keeps its rows after the confirm, so a row can be tapped back into the empty cart
    // and out again; the mark and the cart must agree after both taps.
    const auto first = std::dynamic_pointer_cast<GoodsItem>(items[0]);
    review->goodsCellSelectedItem(first);
    EXPECT_TRUE(cart->isGoodsInShoppingCart(first));
    EXPECT_TRUE(first->isSel()) << "a tap that puts it back shows it picked";
    EXPECT_EQ(review->numLabel()->text(), "1");
    review->goodsCellSelectedItem(first);
    EXPECT_FALSE(cart->isGoodsInShoppingCart(first));
    EXPECT_FALSE(first->isSel());
}

TEST_F(GoodsChooseVCTest, APictureInTheReviewOpensThatGoodsSingleDetail) {
    service.reply("GET", "/api/goods/goods_info", R"({"errCode":200,"data":{}})");
    const auto screen = open(nullptr);
    screen->displayView()->viewShow(false, false);
    settle();
    ASSERT_EQ(screen->collectionViewModel()->modelItemArray().size(), 4u);
    // Rows 1 and 3 are g2 and g4, so item 1 of the review is g4, while item 1 of the picking page
    // is g2. A mix-up of the two lists would show in the gid below.
    for (std::size_t row : {1u, 3u}) screen->goodsCellSelectedItem(shown(*screen, row));
    screen->onClickShoppingCart();
    loop().runUntilIdle();
    const auto review =
        std::dynamic_pointer_cast<GoodsShoppingCartVC>(navigator->topViewController());
    ASSERT_TRUE(review);
    // Laid out first, so that the cell asked for next has been made and has its frame.
    review->collectionView()->layoutIfNeeded();
    const auto cell =
        review->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(1, 0));
    ASSERT_TRUE(cell);
    // The picture, away from the select button.
    const sys::Rect frame = cell->convertRect(cell->bounds(), window().get());
    tapAt({frame.midX(), frame.y() + 30});
    settle();
    const auto detail = std::dynamic_pointer_cast<GoodsDetailVC>(navigator->topViewController());
    ASSERT_TRUE(detail) << "the catalogue's plain goods open like any other";
    EXPECT_EQ(detail->gid(), "g4");
    EXPECT_EQ(cart->goodsCountOfShoppingCart(), 2u) << "a picture tap picks nothing";
}

TEST_F(GoodsChooseVCTest, APageMarksThePicksTheCartHolds) {
    // A separate object with nothing but a gid. The page parses its own g2, so the mark on row 1
    // can come from comparing gids but not from a shared pointer.
    auto held = std::make_shared<GoodsItem>();
    held->setGid(std::string("g2"));
    cart->saveGoods(held);
    // Set up by hand rather than through open(), because the type and the keyword must be in place
    // before the push.
    auto keyword = std::make_shared<GoodsChooseVC>();
    keyword->setCart(cart);
    keyword->setType(GoodsListVC::kKeywordList);
    keyword->setKeyword("衬衫");
    navigator->pushViewController(keyword, false);
    loop().runUntilIdle();
    settle();
    ASSERT_EQ(keyword->collectionViewModel()->modelItemArray().size(), 4u);
    EXPECT_FALSE(shown(*keyword, 0)->isSel());
    EXPECT_TRUE(shown(*keyword, 1)->isSel());
    EXPECT_EQ(keyword->numLabel()->text(), "1");
    EXPECT_FALSE(keyword->displayView()) << "a keyword list has no chooser";
}

TEST_F(GoodsChooseVCTest, ASinglePickSubmitsAtOnce) {
    // Switched off before the screen opens, which then comes up without a confirm button.
    cart->setShowBottomList(false);
    const auto screen = open(nullptr);
    screen->displayView()->viewShow(false, false);
    settle();
    EXPECT_FALSE(screen->confirmButton());
    screen->goodsCellSelectedItem(shown(*screen, 3));
    EXPECT_EQ(receiver->submits, (std::vector<std::vector<std::string>>{{"g4"}}));
    // The submitted goods do not stay marked, so the page is ready for another pick.
    EXPECT_FALSE(shown(*screen, 3)->isSel());
}

}  // namespace
