/*
 * Runs the hub against a fake service and checks the list it builds, its count label and the
 * picking screens it opens. The fixture signs in and sets up the two-page reply first, then
 * openHub gives the hub its cart and pushes it, which makes it ask for its first page. Tests then
 * read the hub's list or act on an entry, and look at the top of the navigator for the screen that
 * came. The last test works on the process-wide chat cart and has to put it back.
 */
#include "wardrobe/GoddessDressRoomVC.h"

#include <gtest/gtest.h>

#include "feeds/NineCellListVC.h"
#include "feeds/OmnibusListVC.h"
#include "goods/detail/GoodsAddCartVC.h"
#include "goods/detail/GoodsChooseVC.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "ui/TNListModel.h"
#include "wardrobe/DressRoomCell.h"
#include "wardrobe/DressRoomExtendCell.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Builds a JSON array of rooms numbered from the given start: rooms(3, 2) gives r3 and r4 with a
// comma between them, and a count of 0 gives "[]". The counts are quoted, so the hub's items are
// fed numbers as text.
std::string rooms(int from, int count) {
    std::string list;
    for (int i = from; i < from + count; ++i) {
        list += (i > from ? "," : "") + std::string(R"({"id":"r)") + std::to_string(i) +
                R"(","title":"房间)" + std::to_string(i) + R"(","count":"3","status":"1"})";
    }
    return "[" + list + "]";
}

// Pages by cursor: "0" the pools and two rooms, "p2" two more rooms (and pools, never shown).
testing::FakeReply page(const testing::RecordedRequest& request) {
    // Both pages carry the pools, so a hub that added them again on a next page would show up in
    // the row count. The empty "feed_data" stands for a pool that must add no row.
    const std::string pools =
        R"("feed_data":{},"chosen_data":{"title":"精选集","count":"8"},)"
        R"("shelves":{"title":"我的小店","count":"5"},"collection":{"title":"我的收藏","count":"7"},)";
    // This page leaves out "goods_num" on purpose, to show that the label keeps the earlier count.
    // Its cursor "0" ends the list.
    if (request.queryValue("nextpage") == "p2") {
        return {R"({"errCode":200,"data":{)" + pools + R"("nextpage":"0","list":)" + rooms(3, 2) +
                "}}"};
    }
    return {R"({"errCode":200,"data":{)" + pools + R"("goods_num":"1280","nextpage":"p2","list":)" +
            rooms(1, 2) + "}}"};
}

class GoddessDressRoomVCTest : public WardrobeTest {
protected:
    // The reply has to be in place before a hub is pushed, because the hub asks for its first page
    // on its own while it opens.
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        service.reply("GET", GoddessDressRoomVC::kPath, page);
    }
    // The cart, the man and the extended flag are set before the push, since the first request is
    // already built from them. Without a man the flag stays off too, so "uuid" and "type" go out
    // empty.
    std::shared_ptr<GoddessDressRoomVC> openHub(std::shared_ptr<GoodsShoppingCart> cart,
                                                std::shared_ptr<UserInfo> man = nullptr) {
        auto hub = sys::ViewController::make<GoddessDressRoomVC>();
        hub->setCart(std::move(cart));
        if (man) {
            hub->setBoyInfo(man);
            hub->setIsShowExtend(true);
        }
        navigator->pushViewController(hub, false);
        loop().runUntilIdle();
        settle();
        return hub;
    }
    static std::vector<std::string> titles(const GoddessDressRoomVC& hub) {
        std::vector<std::string> out;
        // Every row, pool or room, has to be a DressRoomModelItem, as the cast is used without a
        // check.
        for (const auto& item : hub.collectionViewModel()->modelItemArray())
            out.push_back(std::dynamic_pointer_cast<DressRoomModelItem>(item)->title());
        return out;
    }
    // Moves the clock on by 1 and drains the loop, so a push has time to finish before the top
    // screen is read. The result is null when that screen is of another class, which is how a
    // wrong screen fails a test.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        clock().advance(1);
        loop().runUntilIdle();
        return std::dynamic_pointer_cast<Screen>(navigator->topViewController());
    }
    std::shared_ptr<GoodsShoppingCart> cart = std::make_shared<GoodsShoppingCart>();
};

// Follows the row count through the pages: three pools and two rooms make 5, the next page adds
// two rooms for 7, and a refresh replaces the lot and is back at 5.
TEST_F(GoddessDressRoomVCTest, PoolsComeFirstThenRoomsPageByPage) {
    const auto hub = openHub(cart);
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "nextpage"), "0");
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "type"), "");
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "uuid"), "");
    EXPECT_EQ(titles(*hub),
              (std::vector<std::string>{"精选集", "我的小店", "我的收藏", "房间1", "房间2"}))
        << "an empty nine-cell pool adds nothing";
    // With three pools at 0 to 2, index 1 is the shop and index 3 the first room.
    const auto& items = hub->collectionViewModel()->modelItemArray();
    const auto shop = std::dynamic_pointer_cast<DressRoomModelItem>(items[1]);
    EXPECT_EQ(shop->type(), DressRoomItemTypeShop);
    EXPECT_FALSE(std::dynamic_pointer_cast<DressRoomModelItem>(items[3])->canEdit());

    const auto label = hub->goodsNumLabel()->attributedText();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->string(), "共有1280件衣服");
    // The positions count characters, not bytes: the two before the number take 0 and 1, the
    // digits of 1280 take 2 to 5, and 6 is the first character after it. Checking 2, 5 and 6 pins
    // both ends of the coloured part.
    EXPECT_EQ(label->colorAt(2), sys::Color::rgb255(0xFF, 0x64, 0xA5));
    EXPECT_EQ(label->colorAt(5), sys::Color::rgb255(0xFF, 0x64, 0xA5));
    EXPECT_NE(label->colorAt(6), sys::Color::rgb255(0xFF, 0x64, 0xA5));

    // Type 1 asks for the next page and must send the cursor that the first reply gave.
    hub->requestData(1);
    settle();
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "nextpage", 1), "p2");
    EXPECT_EQ(titles(*hub).size(), 7u) << "a next page adds rooms only";
    EXPECT_EQ(hub->goodsNumLabel()->attributedText()->string(), "共有1280件衣服")
        << "a reply without a count leaves the label";
    hub->requestData(0);
    settle();
    EXPECT_EQ(titles(*hub).size(), 5u);
}

TEST_F(GoddessDressRoomVCTest, EachEntryOpensItsPickingScreenWithTheSameCart) {
    const auto hub = openHub(cart);
    const auto& items = hub->collectionViewModel()->modelItemArray();
    // The index path is left empty, so the screen to open has to be chosen from the item alone.
    hub->TNBaseTableViewControllerItemSelected(items[1], {});
    const auto shop = top<GoodsAddCartVC>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->type(), 1);
    EXPECT_EQ(shop->cart(), cart);
    // Each opened screen is popped before the next step, or top() could find the old one and pass
    // wrongly.
    navigator->popViewControllerAnimated(false);

    hub->TNBaseTableViewControllerItemSelected(items[0], {});
    EXPECT_EQ(top<OmnibusListVC>()->cart(), cart);
    navigator->popViewControllerAnimated(false);

    // Cells exist only after a layout pass, so this must come before the two lookups below.
    hub->collectionView()->layoutIfNeeded();
    const auto room = std::dynamic_pointer_cast<DressRoomCell>(
        hub->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(3, 0)));
    ASSERT_TRUE(room);
    EXPECT_TRUE(std::dynamic_pointer_cast<DressRoomExtendCell>(
        hub->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(0, 0))));
    // Setting the state by hand stands in for a finger on the picture; the tap then reaches the
    // hub through its cell delegate method.
    auto& recognizer = *room->photoIV()->gestureRecognizers().front();
    recognizer.setState(sys::GestureRecognizerState::Ended);
    const auto picked = top<GoodsAddCartVC>();
    ASSERT_TRUE(picked) << "a tap on the picture opens the room";
    // The shop opened the same class of screen earlier, so the id is what proves that this one
    // belongs to the first room.
    EXPECT_EQ(picked->model()->id(), "r1");

    navigator->popViewControllerAnimated(false);
    hub->onClickedSelButton();
    const auto catalogue = top<GoodsChooseVC>();
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->cart(), cart);
    EXPECT_FALSE(catalogue->boyInfo()) << "no man outside a chat";
}

TEST_F(GoddessDressRoomVCTest, FromAChatTheManIsAskedForAndHandedOn) {
    auto man = std::make_shared<UserInfo>();
    man->setUserID(std::string(kManID));
    // This cart is shared by the whole process, so the customer set here would be seen by later
    // tests if it were not reset at the end.
    auto& chatCart = GoodsShoppingCartOfChat::sharedInstance();
    chatCart.setCustomer(man);
    // The process's chat cart, held without owning it.
    const std::shared_ptr<GoodsShoppingCart> shared(std::shared_ptr<void>(), &chatCart);
    // The pointer made above has an empty owner: it counts no references and deletes nothing, so
    // it is good only while the chat cart itself lives.
    const auto hub = openHub(shared, man);
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "uuid"), kManID);
    EXPECT_EQ(sent("GET", GoddessDressRoomVC::kPath, "type"), "1");
    // Goes through the button's own action, where the test before calls the handler directly, so
    // the wiring is covered as well.
    hub->selButton()->sendActions(sys::ControlEvent::TouchUpInside);
    const auto catalogue = top<GoodsChooseVC>();
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->boyInfo(), man);
    chatCart.resetForTesting();
}

}  // namespace
