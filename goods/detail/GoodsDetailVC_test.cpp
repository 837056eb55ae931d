/*
 * Drives the detail screen against a scripted service: replies are set per path, held back and
 * released to fix the moment an answer arrives. The tests cover loading and collecting, answers
 * that come after the screen or the session has gone, the view a man gets, and how the buy
 * button's colour matches what a tap opens. Most steps wait on the loop until a condition holds,
 * since replies arrive through it. Observers and pushed screens are cleared between rounds so that
 * one case cannot feed the next.
 */
#include "goods/detail/GoodsDetailVC.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/ClothingWebVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressHUD.h"

namespace {

// The values pick the branches under test: an empty size makes the size note appear, and the count
// of -3 shows that adding starts from 0. Two tests swap the "fav" field to start from a collected
// goods.
constexpr const char* kInfo =
    R"({"errCode":200,"data":{"gid":"30001","title":"纯棉T恤","price":"79","point":"7",)"
    R"("open_iid":"AAF1","status":"0","fav":"0","count":"-3","size":"","size_msg":"按身高推荐"}})";

class GoodsDetailVCTest : public GoodsCatalogueTest {
protected:
    // The id goes in before the push, because loading the view sends the request with it. The
    // caller gets a second owner beside the navigator, so a test that wants the screen gone has to
    // drop both.
    std::shared_ptr<GoodsDetailVC> open() {
        auto detail = sys::ViewController::make<GoodsDetailVC>();
        detail->setGid("30001");
        navigator->pushViewController(detail, false);
        return detail;
    }
};

TEST_F(GoodsDetailVCTest, AGoddessCollectsOnceTheGoodsIsLoaded) {
    service.reply("GET", GoodsDetailVC::kPath, kInfo);
    // Holding the reply keeps the screen without a model, the state in which a tap on collect must
    // do nothing.
    service.hold("GET", GoodsDetailVC::kPath);
    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode":200,"data":{}})");
    std::vector<std::string> added;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_GOODS_COLLECTION_ADD,
        [&](const sys::Notification& note) { added.push_back(note.userInfo["gid"].asString()); });
    const auto detail = open();
    ASSERT_TRUE(detail->favButton()) << "a goddess collects";
    EXPECT_FALSE(detail->pointLabel()->isHidden());
    // The loop runs until idle so that a request sent by mistake would have reached the service
    // before the check.
    detail->onClickFav();
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("GET", RequestManagerOfCollection::kAddPath).empty())
        << "nothing to collect before the goods is loaded";

    service.release("GET", GoodsDetailVC::kPath);
    ASSERT_TRUE(loop().runUntil([&] { return detail->model() != nullptr; }));
    EXPECT_EQ(service.requests("GET", GoodsDetailVC::kPath).at(0).queryValue("gid"), "30001");
    EXPECT_EQ(detail->priceLabel()->text(), "￥79");
    EXPECT_EQ(detail->pointLabel()->text(), "积分：7");
    // The size is empty, so sizeAdvice falls back to the note.
    EXPECT_EQ(detail->sizeLabel()->attributedText()->string(), "按身高推荐");
    detail->onClickFav();
    ASSERT_TRUE(loop().runUntil([&] { return added.size() == 1; }));
    EXPECT_EQ(added[0], "30001");
    const auto sent = service.requests("GET", RequestManagerOfCollection::kAddPath).at(0);
    EXPECT_EQ(sent.queryValue("gid"), "30001");
    EXPECT_EQ(sent.queryValue("type"), "");
    EXPECT_TRUE(detail->model()->isFav());
    EXPECT_EQ(detail->model()->goods()->favCount(), "1") << "a negative count counts as 0";
    EXPECT_EQ(detail->favButton()->image()->name(), "fav_black_h");
    // The observer writes into a local vector by reference, so it must not outlive this test.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(GoodsDetailVCTest, ACollectAnsweredAfterTheScreenWentStillReachesTheLists) {
    struct Case {
        const char* fav;
        const char* path;
        const char* notification;
    };
    // The starting state decides the direction: "0" leads to the add path and its notification,
    // "1" to the delete path and its own.
    const std::vector<Case> cases{
        {"0", RequestManagerOfCollection::kAddPath, NOTI_GOODS_COLLECTION_ADD},
        {"1", RequestManagerOfCollection::kDeletePath, NOTI_GOODS_COLLECTION_DELETE}};
    for (const Case& c : cases) {
        std::string info = kInfo;
        // The text replaced, "fav":"0" with its quotes and colon, is 9 characters long; the rest
        // of the reply stays the same.
        info.replace(info.find(R"("fav":"0")"), 9, std::string(R"("fav":")") + c.fav + "\"");
        service.reply("GET", GoodsDetailVC::kPath, info);
        service.reply("GET", c.path, R"({"errCode":200,"data":{}})");
        std::vector<std::string> heard;
        sys::NotificationCenter::defaultCenter().addObserver(
            this, c.notification, [&](const sys::Notification& note) {
                heard.push_back(note.userInfo["gid"].asString());
            });
        auto detail = open();
        ASSERT_TRUE(loop().runUntil([&] { return detail->model() != nullptr; }));
        // Held only after the goods has loaded, so that the collect request alone is left waiting.
        service.hold("GET", c.path);
        detail->onClickFav();
        // The screen may go only once the request is with the service; otherwise the test would
        // not show an answer arriving late.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", c.path) == 1; }));
        // The pop drops the navigator's hold and the reset drops the test's own.
        navigator->popViewControllerAnimated(false);
        detail.reset();
        service.release("GET", c.path);
        EXPECT_TRUE(loop().runUntil([&] { return heard.size() == 1; })) << c.path;
        EXPECT_EQ(heard, std::vector<std::string>{"30001"}) << c.path;
        // The vector is new in each round, so the observer that refers to it goes at the end of
        // the round.
        sys::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

// What the service said of a collect or uncollect is hers whether or not she is still on the
// screen (the refusal's text as a toast, the success as the HUD), each taking itself away; once
// the session that asked has ended it shows nothing.
TEST_F(GoodsDetailVCTest, WhatTheServiceSaidOfACollectShowsAlsoOnceTheScreenWent) {
    struct Action {
        const char* fav;
        const char* path;
        const char* success;
    };
    const Action actions[] = {{"0", RequestManagerOfCollection::kAddPath, "成功收藏到我的收藏夹"},
                              {"1", RequestManagerOfCollection::kDeletePath, "取消收藏成功"}};
    // No HUD reads as an empty text, so one comparison covers both the expected message and none
    // at all.
    const auto hudText = [&] {
        const auto hud = sys::ProgressHUD::HUDForView(window());
        return hud ? hud->labelText() : std::string();
    };
    // Each session case runs eight times: screen kept or gone, add or delete, refused or taken.
    // The second account is what a case can use to sign in as someone else.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        for (const bool leaves : {false, true}) {
            for (const Action& a : actions) {
                for (const bool refused : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + (leaves ? ", screen gone, " : ", ") +
                                 a.path + (refused ? ", refused" : ", taken"));
                    // Signed in again every round, because the case before may have ended or
                    // changed the session.
                    signIn("2001", "苏小暖", 0);
                    std::string info = kInfo;
                    info.replace(info.find(R"("fav":"0")"), 9,
                                 std::string(R"("fav":")") + a.fav + "\"");
                    service.reply("GET", GoodsDetailVC::kPath, info);
                    service.reply("GET", a.path,
                                  refused ? R"({"errCode":400,"errMsg":"收藏夹已满","data":{}})"
                                          : R"({"errCode":200,"data":{}})");
                    auto detail = open();
                    ASSERT_TRUE(loop().runUntil([&] { return detail->model() != nullptr; }));
                    service.hold("GET", a.path);
                    detail->onClickFav();
                    ASSERT_TRUE(
                        loop().runUntil([&] { return service.waiting("GET", a.path) == 1; }));
                    if (leaves) {
                        // Proves that neither the waiting request nor its callback keeps the
                        // screen alive: with the navigator's and the test's pointers dropped,
                        // nothing may be left.
                        const std::weak_ptr<GoodsDetailVC> gone = detail;
                        navigator->popViewControllerAnimated(false);
                        detail.reset();
                        ASSERT_TRUE(gone.expired()) << "nothing holds the screen";
                    }
                    // Whatever the case does to the session happens between the request and its
                    // answer.
                    c.meanwhile();
                    service.release("GET", a.path);
                    settle();
                    // While the asking session stands, a refusal shows only the toast and a
                    // success only the HUD. Once it has ended, neither may appear.
                    EXPECT_EQ(shows("收藏夹已满"), refused && c.stands);
                    EXPECT_EQ(hudText(), !refused && c.stands ? a.success : "");
                    // Nobody dismisses the messages; only time passes before both have to be gone.
                    clock().advance(1 + sys::ProgressHUD::kAnimationDuration);
                    loop().runUntilIdle();
                    EXPECT_FALSE(shows("收藏夹已满")) << "the toast takes itself away";
                    EXPECT_EQ(hudText(), "") << "and so does the HUD";
                    // In the rounds that keep the screen it is still on the navigator, so it is
                    // taken off before the next one opens.
                    navigator->popToRootViewControllerAnimated(false);
                    settle();
                }
            }
        }
    }
}

TEST_F(GoodsDetailVCTest, AManSeesNoCollectButtonAndAGoodsOffTheShelfGreys) {
    auto man = std::make_shared<UserInfo>();
    man->setUserID(std::string("1001"));
    man->setAccessToken(std::string(kToken));
    // Any gender but 0 hides collect and points; 1 is the value of the man.
    man->setGender(1);
    UserCenter::sharedInstance().saveCurrentUser(man);
    // The open id gives a usable link, so the grey button can come only from the status "1", as
    // does the sold-out picture. The "msg" text replaces the button's default title.
    service.reply("GET", GoodsDetailVC::kPath,
                  R"({"errCode":200,"data":{"gid":"30001","price":"79","open_iid":"AAF1",)"
                  R"("status":"1","msg":"马上买"}})");
    const auto detail = open();
    ASSERT_TRUE(loop().runUntil([&] { return detail->model() != nullptr; }));
    EXPECT_FALSE(detail->favButton());
    EXPECT_TRUE(detail->pointLabel()->isHidden());
    EXPECT_FALSE(detail->soldOutIV()->isHidden());
    EXPECT_EQ(detail->buyButton()->backgroundColor(), sys::Color::rgb255(197, 197, 197));
    EXPECT_EQ(detail->buyButton()->title(), "马上买");
}

// Colour and tap are checked together, so that hasPurchaseLink, which picks the colour, and
// buyGoods, which acts on the tap, cannot drift apart unnoticed.
TEST_F(GoodsDetailVCTest, TheBuyButtonShowsWhatTheBuyActionCanOpen) {
    struct Case {
        const char* name;
        const char* links;  // the goods' link fields
        bool pink;
        const char* webPage;  // the address the buy button opens the purchase page on
    };
    const sys::Color pink = sys::Color::rgb255(255, 100, 165);
    const sys::Color grey = sys::Color::rgb255(197, 197, 197);
    // An open id is enough for pink but opens no web page here. An http link opens as https with
    // port, path and fragment kept. A link of another scheme counts as no link: the button is grey
    // and the tap opens nothing.
    for (const Case& c : {
             Case{"open id", R"("open_iid":"AAF1","ad_link":"")", true, nullptr},
             Case{"https link", R"("open_iid":"","ad_link":"https://shop.example/1?a=1")", true,
                  "https://shop.example/1?a=1"},
             Case{"http link", R"("open_iid":"","ad_link":"http://shop.example:8080/1#b")", true,
                  "https://shop.example:8080/1#b"},
             Case{"other scheme", R"("open_iid":"","ad_link":"ftp://shop.example/1")", false,
                  nullptr},
             Case{"no link", R"("open_iid":"","ad_link":"")", false, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        // The reply carries no status, which has to count as on sale; grey in these cases comes
        // from the links alone.
        service.reply(
            "GET", GoodsDetailVC::kPath,
            std::string(R"({"errCode":200,"data":{"gid":"30001","price":"79",)") + c.links + "}}");
        const auto detail = open();
        ASSERT_TRUE(loop().runUntil([&] { return detail->model() != nullptr; }));
        EXPECT_EQ(detail->buyButton()->backgroundColor(), c.pink ? pink : grey);
        EXPECT_TRUE(detail->soldOutIV()->isHidden()) << "on sale";
        detail->buyButton()->sendActions(sys::ControlEvent::TouchUpInside);
        // Lets the transition of a pushed page finish before the top screen is read.
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        // The cast gives null when the top screen is still the detail, which is how a tap that
        // opened no page shows.
        const auto page = std::dynamic_pointer_cast<ClothingWebVC>(navigator->topViewController());
        EXPECT_EQ(page != nullptr, c.webPage != nullptr);
        if (page && c.webPage) {
            EXPECT_EQ(page->URL(), std::optional<std::string>(c.webPage));
        }
        // Checked for the grey cases too: a tap that cannot open anything raises no alert.
        EXPECT_TRUE(sys::AlertView::visibleAlerts().empty()) << "this screen says nothing";
        navigator->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
