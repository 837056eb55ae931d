#include "homes/PubGoodsView.h"

#include <gtest/gtest.h>

#include "feeds/NineCellPubVC.h"
#include "feeds/SceneEditModelItem.h"
#include "feeds/SceneManageVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "homes/GoddessHomeVC.h"
#include "homes/HomesTest.h"
#include "platform/uikit/Button.h"
#include "wardrobe/GoddessDressRoomVC.h"

namespace {

class PubGoodsViewTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        signInGoddess();
        home = sys::ViewController::make<GoddessHomeVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        settle();
    }

    // A tap on the publish button with that answer to the check.
    void tapPublish(const std::string& check) {
        service.reply("GET", PubGoodsView::kCheckPath, check);
        home->rightNavButton()->sendActions(sys::ControlEvent::TouchUpInside);
        clock().advance(1);
        settle();
    }

    std::shared_ptr<GoddessHomeVC> home;
};

TEST_F(PubGoodsViewTest, EachShowingChecksWhetherGoodsSetsAreUnlocked) {
    ASSERT_TRUE(home->rightNavButton());
    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"120"}})");
    const auto pop = home->pubView();
    ASSERT_TRUE(pop);
    EXPECT_TRUE(pop->show());
    EXPECT_TRUE(pop->pubGoodsesButton()->isEnabled());
    EXPECT_EQ(pop->pubGoodsesButton()->title(), PubGoodsView::kUnlockedTitle);
    EXPECT_EQ(pop->point(), "120");

    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"999"}})");
    EXPECT_FALSE(pop->show()) << "the second tap hides it without a check";
    EXPECT_EQ(service.requests("GET", PubGoodsView::kCheckPath).size(), 1u);

    tapPublish(R"({"errCode":200,"data":{"status":"0","point":"5"}})");
    EXPECT_FALSE(pop->pubGoodsesButton()->isEnabled());
    EXPECT_EQ(pop->pubGoodsesButton()->title(), PubGoodsView::kLockedTitle);
    EXPECT_EQ(pop->point(), "120") << "a locked check keeps the points";

    pop->viewShow(false, false);
    tapPublish(R"({"errCode":500})");
    EXPECT_FALSE(pop->pubGoodsesButton()->isEnabled()) << "a failed check changes nothing";
}

TEST_F(PubGoodsViewTest, ASingleGoodsOpensThePickingWithACartAndThePopUpHides) {
    tapPublish(R"({"errCode":200,"data":{"status":"0"}})");
    const auto pop = home->pubView();
    ASSERT_TRUE(pop);
    pop->pubGoodsButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(pop->show());
    const auto picking = std::dynamic_pointer_cast<GoddessDressRoomVC>(topAfterPush());
    ASSERT_TRUE(picking);
    ASSERT_TRUE(home->cart());
    EXPECT_EQ(picking->cart(), home->cart());
    EXPECT_EQ(home->cart()->addButtonTitle(), std::optional<std::string>("添加"));
    EXPECT_FALSE(home->cart()->showBottomList());
}

TEST_F(PubGoodsViewTest, AGoodsSetIsPublishedWithThePointsTheCheckGave) {
    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"120"}})");
    home->pubView()->pubGoodsesButton()->sendActions(sys::ControlEvent::TouchUpInside);
    const auto publishing = std::dynamic_pointer_cast<NineCellPubVC>(topAfterPush());
    ASSERT_TRUE(publishing);
    EXPECT_EQ(publishing->point(), "120");
}

TEST_F(PubGoodsViewTest, TheFirstPickedGoodsOpensTheSceneEditor) {
    tapPublish(R"({"errCode":200,"data":{"status":"0"}})");
    home->pubView()->pubGoodsButton()->sendActions(sys::ControlEvent::TouchUpInside);
    const auto picking = topAfterPush();
    home->cart()->submitShoppingCart();
    EXPECT_EQ(navigator->topViewController(), picking) << "nothing picked";

    const auto goods = [](const std::string& gid) {
        auto item = std::make_shared<GoodsItem>();
        item->setGid(gid);
        item->setImg("http://127.0.0.1:9/" + gid + ".png");
        item->setPrice("79.00");
        item->setTitle("T" + gid);
        item->setPoint("7");
        return item;
    };
    home->cart()->saveGoods(goods("30001"));
    home->cart()->saveGoods(goods("30002"));
    home->cart()->submitShoppingCart();
    const auto editor = std::dynamic_pointer_cast<SceneManageVC>(topAfterPush());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->type(), 1);
    const GoodsItem& scene = *editor->model()->goods();
    EXPECT_EQ(scene.gid(), "30001");
    EXPECT_EQ(scene.img(), "http://127.0.0.1:9/30001.png");
    EXPECT_EQ(scene.price(), "79.00");
    EXPECT_EQ(scene.title(), "T30001");
    EXPECT_EQ(scene.point(), "") << "only what a scene shows";
    EXPECT_EQ(navigator->viewControllers().at(navigator->viewControllers().size() - 2), picking);
}

}  // namespace
