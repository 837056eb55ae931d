/*
 * Tests the publishing pop-up through the goddess's home, with prepared service answers in place
 * of real ones. Most cases set the answer to the check, tap the home's publish button and then
 * look at the pop-up or at the screen on top of the navigator. Together they cover the locked and
 * unlocked look, the screens behind both choices, and the step from picked goods to the scene
 * editor.
 */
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

// Puts a signed-in goddess's home on the navigator for every test; the tests reach the pop-up
// through it.
class PubGoodsViewTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        // Signing in comes before the home is made, so the home is built for a goddess.
        signInGoddess();
        home = sys::ViewController::make<GoddessHomeVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        settle();
    }

    // A tap on the publish button with that answer to the check.
    void tapPublish(const std::string& check) {
        // The answer must be in place before the tap, since the tap that shows the pop-up sends
        // the check at once.
        service.reply("GET", PubGoodsView::kCheckPath, check);
        home->rightNavButton()->sendActions(sys::ControlEvent::TouchUpInside);
        // Moves the clock well past the 0.2 of the dimming, so the showing is over before a test
        // looks.
        clock().advance(1);
        settle();
    }

    std::shared_ptr<GoddessHomeVC> home;
};

// The publish button toggles the pop-up, so the taps here show it, hide it and show it again. The
// points come from the first answer and outlast the later ones.
TEST_F(PubGoodsViewTest, EachShowingChecksWhetherGoodsSetsAreUnlocked) {
    ASSERT_TRUE(home->rightNavButton());
    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"120"}})");
    const auto pop = home->pubView();
    ASSERT_TRUE(pop);
    EXPECT_TRUE(pop->show());
    EXPECT_TRUE(pop->pubGoodsesButton()->isEnabled());
    EXPECT_EQ(pop->pubGoodsesButton()->title(), PubGoodsView::kUnlockedTitle);
    EXPECT_EQ(pop->point(), "120");

    // The 999 is a marker: it would turn up in the points if the hiding tap sent a check.
    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"999"}})");
    EXPECT_FALSE(pop->show()) << "the second tap hides it without a check";
    EXPECT_EQ(service.requests("GET", PubGoodsView::kCheckPath).size(), 1u);

    // The third tap shows the pop-up again, and this answer locks the choice; its 5 must not
    // replace the 120.
    tapPublish(R"({"errCode":200,"data":{"status":"0","point":"5"}})");
    EXPECT_FALSE(pop->pubGoodsesButton()->isEnabled());
    EXPECT_EQ(pop->pubGoodsesButton()->title(), PubGoodsView::kLockedTitle);
    EXPECT_EQ(pop->point(), "120") << "a locked check keeps the points";

    // Hides it directly, so that the next tap shows it and sends a check instead of hiding it.
    pop->viewShow(false, false);
    tapPublish(R"({"errCode":500})");
    EXPECT_FALSE(pop->pubGoodsesButton()->isEnabled()) << "a failed check changes nothing";
}

// Covers the time before any successful answer, when the look still comes from the builder.
TEST_F(PubGoodsViewTest, GoodsSetsStayLockedUntilTheCheckUnlocksThem) {
    struct Case {
        const char* name;
        bool answered;  // false: the check is still on its way
        const char* check;
    };
    for (const Case& c : {Case{"on its way", false, R"({"errCode":200,"data":{"status":"1"}})"},
                          Case{"failed", true, R"({"errCode":500,"errMsg":"忙"})"}}) {
        SCOPED_TRACE(c.name);
        // A new home for each round keeps the first round, whose released answer unlocks the
        // choice, from affecting the second.
        navigator->setViewControllers({sys::ViewController::make<sys::ViewController>()}, false);
        home = sys::ViewController::make<GoddessHomeVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        settle();
        service.reply("GET", PubGoodsView::kCheckPath, c.check);
        // The held answer would unlock the choice, so a locked button here shows that the look
        // does not run ahead of the reply.
        if (!c.answered) service.hold("GET", PubGoodsView::kCheckPath);
        home->rightNavButton()->sendActions(sys::ControlEvent::TouchUpInside);
        clock().advance(1);
        loop().runUntilIdle();
        if (c.answered) settle();
        const auto pop = home->pubView();
        ASSERT_TRUE(pop);
        const auto goodsSet = pop->pubGoodsesButton();
        EXPECT_FALSE(goodsSet->isEnabled());
        EXPECT_EQ(goodsSet->title(), PubGoodsView::kLockedTitle);
        // Taps the screen at the button's centre instead of sending the action directly, so that
        // the disabled state has a say.
        tapAt(goodsSet->convertRect(goodsSet->bounds(), nullptr).center());
        // Waits out a whole transition, so a wrongly pushed screen would be on top by the check
        // below.
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        EXPECT_EQ(navigator->topViewController(), home) << "no nine-cell publishing";
        // Lets the held answer go, so that it is not left pending for the next round.
        if (!c.answered) service.release("GET", PubGoodsView::kCheckPath);
        settle();
    }
}

// The check answers locked on purpose: a single goods needs no unlocking.
TEST_F(PubGoodsViewTest, ASingleGoodsOpensThePickingWithACartAndThePopUpHides) {
    tapPublish(R"({"errCode":200,"data":{"status":"0"}})");
    const auto pop = home->pubView();
    ASSERT_TRUE(pop);
    pop->pubGoodsButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(pop->show());
    const auto picking = std::dynamic_pointer_cast<GoddessDressRoomVC>(topAfterPush());
    ASSERT_TRUE(picking);
    ASSERT_TRUE(home->cart());
    // Compares pointers: the picking screen must work on the home's own cart, not on a copy.
    EXPECT_EQ(picking->cart(), home->cart());
    EXPECT_EQ(home->cart()->addButtonTitle(), std::optional<std::string>("添加"));
    EXPECT_FALSE(home->cart()->showBottomList());
}

// Follows the points from the reply through the pop-up to the publishing screen.
TEST_F(PubGoodsViewTest, AnUnlockedGoodsSetOpensItsPublishingWithHerPoints) {
    tapPublish(R"({"errCode":200,"data":{"status":"1","point":"120"}})");
    const auto pop = home->pubView();
    ASSERT_TRUE(pop);
    pop->pubGoodsesButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(pop->show());
    const auto publishing = std::dynamic_pointer_cast<NineCellPubVC>(topAfterPush());
    ASSERT_TRUE(publishing);
    EXPECT_EQ(publishing->point(), "120");
}

// Calls the cart's callback on the home directly, without going through the picking screen.
TEST_F(PubGoodsViewTest, PickedGoodsOpenTheSceneEditorForTheFirstOnly) {
    home->GoodsShoppingCartSubmit({});
    EXPECT_EQ(topAfterPush(), home) << "nothing picked, nothing opens";

    std::vector<std::shared_ptr<GoodsItem>> picks;
    // The gid, title and image differ for each pick, so the checks below can tell which one the
    // editor got.
    for (const char* gid : {"30001", "30002", "30003"}) {
        auto goods = std::make_shared<GoodsItem>();
        goods->setGid(std::string(gid));
        goods->setTitle(std::string("T") + gid);
        goods->setPrice(std::string("79.00"));
        goods->setImg(std::string("http://127.0.0.1/") + gid + ".png");
        picks.push_back(goods);
    }
    home->GoodsShoppingCartSubmit(picks);
    const auto editor = std::dynamic_pointer_cast<SceneManageVC>(topAfterPush());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->model() && editor->model()->goods());
    const GoodsItem& goods = *editor->model()->goods();
    EXPECT_EQ(goods.gid(), "30001");
    EXPECT_EQ(goods.title(), "T30001");
    EXPECT_EQ(goods.price(), "79.00");
    EXPECT_EQ(goods.img(), "http://127.0.0.1/30001.png");
    // The home and one editor make 2; an editor for each pick would make 4.
    EXPECT_EQ(navigator->viewControllers().size(), 2u) << "one editor";
}

}  // namespace
