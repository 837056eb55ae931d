/*
 * These tests drive the nine-cell publishing screen through its public methods and simulated
 * touches, against a canned service and a clock moved by hand. A test usually opens the screen,
 * fills cells through the hub, sets the text and red packet fields, confirms, and then reads
 * toasts, recorded requests or notifications. Transitions, animations and replies finish only when
 * the clock is advanced or the loop is run, so that has to happen before the outcome is checked.
 * The cases cover filling and replacing cells, the order of validation, editing, leaving, and
 * keyboard handling.
 */
#include "feeds/NineCellPubVC.h"

#include <gtest/gtest.h>

#include "feeds/FeedsNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/NineCellView.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "wardrobe/GoddessDressRoomVC.h"

namespace {

// Builds goods numbered upward from the first argument, so picks(3, 2) gives g3 and g4. Each call
// makes new objects, so two calls can yield distinct goods with the same gid.
std::vector<std::shared_ptr<GoodsItem>> picks(int from, int count) {
    std::vector<std::shared_ptr<GoodsItem>> goods;
    for (int i = from; i < from + count; ++i) {
        auto item = std::make_shared<GoodsItem>();
        item->setGid("g" + std::to_string(i));
        goods.push_back(std::move(item));
    }
    return goods;
}

class NineCellPubTest : public feeds_test::ScreenTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        // The picking hub asks for this list when it opens; an empty last page is enough, because
        // the tests hand the goods over themselves.
        service.reply("GET", "/api/fitting_room/index",
                      R"({"errCode": 200, "data": {"list": [], "nextpage": "0"}})");
    }
    std::shared_ptr<NineCellPubVC> openPub(const std::string& fid = "") {
        auto pub = sys::ViewController::make<NineCellPubVC>();
        // The points and the fid are set before the push, so they are in place when the screen
        // loads. An empty fid makes a new post, any other one an edit.
        pub->setPoint("120");
        pub->setFid(fid);
        navigator->pushViewController(pub, false);
        settle();
        return pub;
    }
    // Taps the cell at the slot and picks the goods in the hub it opens.
    void pick(NineCellPubVC& pub, std::int64_t slot,
              const std::vector<std::shared_ptr<GoodsItem>>& goods) {
        // The slot must be 0 to 8, since the cell found is dereferenced unchecked. It must also be
        // one the screen lets her open, or the hub assertion below fails.
        pub.goodsViewSelected(*pub.nineView()->goodsViewOfIndex(slot));
        clock().advance(sys::ViewController::kTransitionDuration);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(std::dynamic_pointer_cast<GoddessDressRoomVC>(navigator->topViewController()));
        pub.GoodsShoppingCartSubmit(goods);
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
    }
    // The ids come in slot order with empty cells skipped, so a gap in the grid does not show in
    // the result.
    static std::vector<std::string> gids(const NineCellPubVC& pub) {
        std::vector<std::string> ids;
        for (const auto& item : pub.nineView()->goodsItems()) ids.push_back(item->gid());
        return ids;
    }
};

TEST_F(NineCellPubTest, CellsAreFilledFromTheTappedOneAndPicksPastTheLastCellAreLeftOut) {
    auto pub = openPub();
    EXPECT_EQ(pub->pointLabel()->text(), "(我的积分120)");
    pub->goodsViewSelected(*pub->nineView()->goodsViewOfIndex(1));
    EXPECT_EQ(navigator->topViewController(), pub) << "only the next empty cell opens";

    // Three goods starting at slot 0 fill slots 0 to 2, which moves addIndex from 0 to 3.
    pick(*pub, 0, picks(0, 3));
    EXPECT_EQ(gids(*pub), (std::vector<std::string>{"g0", "g1", "g2"}));
    EXPECT_EQ(pub->addIndex(), 3);
    EXPECT_EQ(navigator->topViewController(), pub);
    // Slot 1 lies below addIndex 3, so this tap replaces g1 instead of adding. The helper is not
    // used here because the cart has to be looked at while the pick is still open.
    pub->goodsViewSelected(*pub->nineView()->goodsViewOfIndex(1));
    EXPECT_FALSE(pub->cart()->showBottomList()) << "a filled cell takes one goods";
    pub->GoodsShoppingCartSubmit(picks(10, 1));
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(gids(*pub), (std::vector<std::string>{"g0", "g10", "g2"}));

    const auto toastsBefore = toasts().size();
    pick(*pub, 3, picks(3, 2));
    // This is a new object with the gid g0, which slot 0 already holds. It takes slot 5 and
    // addIndex moves from 5 to 6.
    pick(*pub, 5, {picks(0, 1)[0]});
    EXPECT_EQ(gids(*pub), (std::vector<std::string>{"g0", "g10", "g2", "g3", "g4", "g0"}))
        << "a goods the grid holds already is placed again";
    // Five goods from slot 6 would need slots 6 to 10. Only g20, g21 and g22 find a cell, yet
    // addIndex becomes 6 + 5 = 11.
    pick(*pub, 6, picks(20, 5));
    EXPECT_EQ(gids(*pub),
              (std::vector<std::string>{"g0", "g10", "g2", "g3", "g4", "g0", "g20", "g21", "g22"}));
    EXPECT_EQ(pub->addIndex(), 11) << "the places past the last cell count as used";
    EXPECT_EQ(toasts().size(), toastsBefore) << "picks past the last cell go without a word";
}

// Each step satisfies one more check and leaves the next one failing, so the last toast shows the
// order: nine goods, text length, number of packets, points for each packet.
TEST_F(NineCellPubTest, PublishingChecksEachFieldInTurn) {
    auto pub = openPub();
    pick(*pub, 0, picks(0, 8));
    pub->onClickedConfirm();
    EXPECT_EQ(toasts().back(), "商品不够九个哦");
    pick(*pub, 8, picks(8, 1));
    // Nine characters take 27 bytes in UTF-8, so this text is refused only if characters are
    // counted, not bytes.
    pub->textView()->setText("九个字的一段话而已");
    pub->onClickedConfirm();
    EXPECT_EQ(toasts().back(), "输入字数最少为10字");
    pub->textView()->setText("十个字的一段话而已了");
    pub->onClickedConfirm();
    EXPECT_EQ(toasts().back(), "请设置红包个数");
    pub->bagTF()->setText("3");
    pub->onClickedConfirm();
    EXPECT_EQ(toasts().back(), "请设置每个红包的积分");
    // All four refusals happened on the screen, before a request went out.
    EXPECT_TRUE(service.requests("POST", NineCellPubVC::kAddPath).empty());
    // The fields need not hold numbers: the service judges them.
    service.reply("POST", NineCellPubVC::kAddPath,
                  R"({"errCode": 500, "errMsg": "红包积分须为正整数"})");
    pub->pointTF()->setText("2.5");
    pub->onClickedConfirm();
    settle();
    ASSERT_EQ(service.requests("POST", NineCellPubVC::kAddPath).size(), 1u);
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "point"), "2.5");
    EXPECT_EQ(toasts().back(), "红包积分须为正整数");
    // A refusal by the service keeps the screen open, so the post can be corrected and sent again,
    // as happens next.
    EXPECT_EQ(navigator->topViewController(), pub);

    service.reply("POST", NineCellPubVC::kAddPath, R"({"errCode": 200, "data": {}})");
    int changed = 0;
    // The observer is keyed by this and captures a local by reference, so it has to be removed
    // before the test returns.
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_NINEGOODSCHANGED, [&](const sys::Notification&) { ++changed; });
    pub->pointTF()->setText("5");
    const auto first = pub->nineView()->goodsViewOfIndex(0);
    // The press starts at x 10 and moves 105 to the right, which carries the first cell's centre
    // over its neighbour and swaps slots 0 and 1. Ending the press ignores the point passed.
    pub->nineView()->goodsViewLongPressed(*first, sys::GestureRecognizerState::Began, {10, 10});
    pub->nineView()->goodsViewLongPressed(*first, sys::GestureRecognizerState::Changed,
                                          {10 + 105, 10});
    pub->nineView()->goodsViewLongPressed(*first, sys::GestureRecognizerState::Ended, {10, 10});
    pub->onClickedConfirm();
    settle();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    // The trailing 1 selects the second POST, as the first was the refused one with 2.5. The gids
    // follow the slots after the drag, so g1 now leads.
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "gid", 1), "g1,g0,g2,g3,g4,g5,g6,g7,g8");
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "num", 1), "3");
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "point", 1), "5");
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "title", 1), "十个字的一段话而已了");
    // A new post has no id yet, so the field is left out of the request.
    EXPECT_EQ(sent("POST", NineCellPubVC::kAddPath, "fid", 1), std::nullopt);
    EXPECT_EQ(changed, 1);
}

TEST_F(NineCellPubTest, APublishAnsweredAfterTheScreenWentStillReloadsThePosts) {
    const auto root = navigator->topViewController();
    auto pub = openPub();
    pick(*pub, 0, picks(0, 9));
    pub->textView()->setText("十个字的一段话而已了");
    pub->bagTF()->setText("3");
    pub->pointTF()->setText("5");
    int changed = 0;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_NINEGOODSCHANGED, [&](const sys::Notification&) { ++changed; });
    service.reply("POST", NineCellPubVC::kAddPath, R"({"errCode": 200, "data": {}})");
    // Holding the answer back leaves the request in flight while the screen is taken down.
    service.hold("POST", NineCellPubVC::kAddPath);
    pub->onClickedConfirm();
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("POST", NineCellPubVC::kAddPath) == 1; }));
    // The pop is not animated, and the test then drops its own reference, so the answer arrives
    // after the screen has gone. The post list must still be told to reload.
    navigator->popToRootViewControllerAnimated(false);
    pub.reset();
    service.release("POST", NineCellPubVC::kAddPath);
    EXPECT_TRUE(loop().runUntil([&] { return changed == 1; }));
    EXPECT_EQ(navigator->topViewController(), root);
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(NineCellPubTest, AnEditLoadsThePostAndSavesUnderItsId) {
    // The loaded post has nine goods, a title of exactly ten characters and both packet fields, so
    // it passes each check without being touched.
    service.reply(
        "GET", NineCellPubVC::kLoadPath,
        R"({"errCode": 200, "data": {"fid": "4", "title": "原来的九宫格文字内容", "point": "5",
                      "bag_num": "2", "total_point": "80", "goods": [{"gid": "a"}, {"gid": "b"},
                      {"gid": "c"}, {"gid": "d"}, {"gid": "e"}, {"gid": "f"}, {"gid": "g"},
                      {"gid": "h"}, {"gid": "i"}]}})");
    auto pub = openPub("4");
    EXPECT_EQ(sent("GET", NineCellPubVC::kLoadPath, "fid"), "4");
    EXPECT_EQ(pub->bagTF()->text(), "2");
    EXPECT_EQ(pub->pointTF()->text(), "5");
    // The total from the reply, 80, replaces the 120 that openPub set.
    EXPECT_EQ(pub->pointLabel()->text(), "(我的积分80)");
    // Every slot number lies below this value, so all nine cells count as filled.
    EXPECT_EQ(pub->addIndex(), NineCellPubVC::kEveryCell);
    service.reply("POST", NineCellPubVC::kSavePath, R"({"errCode": 500, "errMsg": "积分不足"})");
    pub->onClickedConfirm();
    settle();
    EXPECT_EQ(toasts().back(), "积分不足");
    EXPECT_EQ(sent("POST", NineCellPubVC::kSavePath, "fid"), "4");
}

TEST_F(NineCellPubTest, TheScreenRisesWithTheKeyboardAndComesBackWhenItGoes) {
    auto pub = openPub();
    const double resting = pub->view()->frame().minY();
    // The text view and a text field are tried in turn on the same screen, so a shift left over
    // from the first would show up in the second round.
    for (const auto& input :
         std::vector<std::shared_ptr<sys::View>>{pub->textView(), pub->pointTF()}) {
        input->becomeFirstResponder();
        clock().advance(1);
        loop().runUntilIdle();
        const sys::Rect keyboard = sys::Keyboard::sharedInstance().frame();
        // Converting to a null view gives window coordinates, which are compared here with the
        // keyboard's frame.
        EXPECT_LE(input->convertRect(input->bounds(), nullptr).maxY(), keyboard.minY())
            << "in sight above the keyboard";
        sys::TextField* field = dynamic_cast<sys::TextField*>(input.get());
        // A text field is dismissed through the delegate's return key handler; the text view has
        // its focus taken away directly.
        if (field) {
            EXPECT_TRUE(pub->textFieldShouldReturn(*field));
        } else {
            input->resignFirstResponder();
        }
        clock().advance(1);
        loop().runUntilIdle();
        EXPECT_EQ(pub->view()->frame().minY(), resting);
    }
}

TEST_F(NineCellPubTest, TheBackButtonAsksBeforeTheHalfMadePostIsThrownAway) {
    auto pub = openPub();
    pick(*pub, 0, picks(0, 2));
    const auto& left = pub->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(left.empty()) << "the screen's own back button";
    const auto back = left.back();
    ASSERT_TRUE(back->customView());
    const auto tapBack = [&] {
        // The tap goes to the button's centre in window coordinates, so the real touch path is
        // exercised rather than navback being called.
        tapAt(back->customView()->convertRect(back->customView()->bounds(), nullptr).center());
        settle();
    };
    // Cancel has to come first, because confirming removes the screen and leaves nothing to tap.
    // Finding exactly one alert in the second round also shows that the first one was closed.
    for (const char* answer : {"取消", "确定"}) {
        tapBack();
        const auto alerts = sys::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << answer;
        EXPECT_EQ(alerts[0]->message(), "确认放弃当前页面操作？");
        EXPECT_EQ(navigator->topViewController(), pub) << "nothing lost before the answer";
        alerts[0]->pressButtonWithTitle(answer);
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
    }
    const auto& stack = navigator->viewControllers();
    EXPECT_EQ(std::find(stack.begin(), stack.end(), pub), stack.end()) << "确定 leaves";
}

TEST_F(NineCellPubTest, ADragOfTheContentPutsTheKeyboardAwayAndReachesTheLastLine) {
    auto pub = openPub();
    // A short screen: less than the grid and the fields.
    sys::Rect frame = pub->view()->frame();
    frame.size.height = 300;
    pub->view()->setFrame(frame);
    const auto scroll = pub->scrollView();
    EXPECT_GE(scroll->contentSize().height, pub->pointLabel()->frame().maxY());
    // Content height less visible height is the furthest the content can scroll.
    scroll->setContentOffset({0, scroll->contentSize().height - scroll->bounds().height()}, false);
    EXPECT_LE(pub->pointLabel()->convertRect(pub->pointLabel()->bounds(), pub->view().get()).maxY(),
              pub->view()->bounds().height())
        << "the points line can be scrolled into sight";
    // The grid has to be back in its resting place before its centre is worked out for the drag.
    scroll->setContentOffset({0, 0}, false);

    ASSERT_TRUE(pub->bagTF()->becomeFirstResponder());
    const sys::Point grid =
        pub->nineView()->convertRect(pub->nineView()->bounds(), nullptr).center();
    auto& events = sys::EventDispatch::sharedInstance();
    events.touchDown(window(), grid);
    // Six moves of 10 points drag the content up by 60 in all, starting over the cells, so they
    // must not keep the drag from the scroll view.
    for (int step = 1; step <= 6; ++step) events.touchMove({grid.x, grid.y - 10 * step});
    events.touchUp();
    loop().runUntilIdle();
    EXPECT_FALSE(pub->bagTF()->isFirstResponder());
}

}  // namespace
