/*
 * These tests drive the goddess scene detail screen from outside: a canned JSON reply is
 * registered for a method and path, the screen is pushed on the navigator, and its widgets,
 * requests, toasts and notifications are read back. A reply has to be registered before the step
 * that sends its request. Slides, delays and transitions move only when a test advances clock(),
 * and queued work runs only through loop() or settle(), so a check placed before those calls sees
 * the state in between. The notification centre, photo library, trade kit and analytics are shared
 * objects, so observers are removed by the test that added them.
 */
#include "feeds/SceneDetailOfGoddessVC.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/UserCenter.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsFavUserListVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/ClothingWebVC.h"
#include "goods/detail/QYImageTextView.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "goods/detail/TaokeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/TradeKit.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PhotoLibrary.h"
#include "rewards/ShareView.h"
#include "summon/voice/RecordPlayView.h"

namespace {

using Path = RequestManagerOfCollection;

// An entry of goddess `uid`; the goods has a purchase link unless `buyable` is false.
std::string entry(int sid, const std::string& uid, const std::string& count = "3",
                  const std::string& extra = "") {
    // One number feeds every identifying field, so entry(2, ...) has sid "2", gid "g2", title "T2"
    // and info "text 2", and a check can tell which entry is shown.
    const std::string n = std::to_string(sid);
    // `extra` goes in last, just before the closing brace, so it must start with a comma. It may
    // repeat a key written earlier: passing an empty "open_iid" leaves the object with two, and
    // the tests that do so count on the later one winning over "X".
    return R"({"sid": ")" + n + R"(", "gid": "g)" + n + R"(", "title": "T)" + n +
           R"(", "price": "79.00", "point": "7", "img": "http://127.0.0.1:9/)" + n +
           R"(.jpg", "open_iid": "X", "info": "text )" + n + R"(", "uid": ")" + uid +
           R"(", "sex": "0", "count": ")" + count + R"(")" + extra + "}";
}

// Adds no separators of its own: callers join several entries with ",".
std::string reply(const std::string& entries) {
    return R"({"errCode": 200, "data": {"list": [)" + entries + "]}}";
}

// Fixture with a signed-in goddess. Screens made through open() belong both to the navigator and
// to the returned pointer, so a test that wants one gone must pop it and also reset its own
// pointer.
class SceneDetailTest : public feeds_test::ScreenTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
        // The photo library is shared by the whole process; pictures saved by an earlier test
        // would otherwise spoil the counts checked here.
        sys::PhotoLibrary::shared().resetForTesting();
    }
    // `set` runs between making the screen and pushing it, so the opener's ids are in place before
    // the screen is shown and asks for its goods. On return the reply has been handled and the
    // first entry can be read.
    std::shared_ptr<SceneDetailOfGoddessVC> open(
        const std::string& body, const std::function<void(SceneDetailOfGoddessVC&)>& set) {
        service.reply("GET", SceneDetailOfGoddessVC::kPath, body);
        auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
        set(*detail);
        navigator->pushViewController(detail, false);
        settle();
        return detail;
    }
    std::shared_ptr<SceneDetailOfGoddessVC> openScene(const std::string& body) {
        return open(body, [](SceneDetailOfGoddessVC& d) { d.setSid("1"); });
    }
    // Runs the queued work first, so that an alert just asked for can appear. Null stands for no
    // alert as well as for more than one, so a test for non-null also rules out a doubled alert.
    std::shared_ptr<sys::AlertView> alert() {
        loop().runUntilIdle();
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts[0] : nullptr;
    }
};

// The scene id takes precedence: once sid is set, fid and gid stay out of the request even if they
// were given too. Without it, gid goes out together with whichever of fid or jid is set.
TEST_F(SceneDetailTest, TheOpenerDecidesWhatIsAskedFor) {
    struct Case {
        std::function<void(SceneDetailOfGoddessVC&)> set;
        std::vector<std::pair<std::string, std::string>> sent;
    };
    const Case cases[] = {
        {[](auto& d) { d.setSid("9"), d.setFid("4"), d.setGid("g"); }, {{"sid", "9"}}},
        {[](auto& d) { d.setFid("4"), d.setGid("g"); }, {{"gid", "g"}, {"fid", "4"}}},
        {[](auto& d) { d.setJid("5"), d.setGid("g"); }, {{"gid", "g"}, {"jid", "5"}}},
    };
    for (const Case& c : cases) {
        // Requests pile up over the cases, so the count taken before opening is the index of the
        // first request this case sends; at() throws if it sent none.
        const std::size_t before = service.requests("GET", SceneDetailOfGoddessVC::kPath).size();
        open(reply(entry(1, kGoddessID)), c.set);
        const auto request = service.requests("GET", SceneDetailOfGoddessVC::kPath).at(before);
        // Keys that should be missing are checked as well: for the first case sid must be "9",
        // while gid, fid and jid must have no value at all, though two of them were set.
        for (const char* key : {"sid", "gid", "fid", "jid"}) {
            std::optional<std::string> expected;
            for (const auto& [name, value] : c.sent) {
                if (name == key) expected = value;
            }
            EXPECT_EQ(request.queryValue(key), expected) << key;
        }
    }
}

TEST_F(SceneDetailTest, AnEntryShowsItsGoodsAndComment) {
    // The three entries cover different paths: a voice with timespan "0", a voice of "8" on goods
    // with status "1" and a button title of their own, and an entry with neither title, price,
    // open id nor link.
    auto detail = openScene(
        reply(entry(1, "2002", "3", R"(, "voice": "http://127.0.0.1:9/v.amr", "timespan": "0")") +
              "," + entry(2, "2002", "4", R"(, "voice": "http://127.0.0.1:9/v.amr", "timespan": "8",
                                  "status": "1", "msg": "去看看")") +
              "," + R"({"sid": "3", "gid": "g3", "uid": "2002"})"));
    EXPECT_EQ(detail->navTitleLabel()->text(), "NO.1");
    EXPECT_EQ(detail->titleLabel()->text(), "T1");
    EXPECT_EQ(detail->priceLabel()->text(), "￥79.00");
    EXPECT_EQ(detail->pointLabel()->text(), "积分：7");
    EXPECT_TRUE(detail->soldOutIV()->isHidden());
    EXPECT_FALSE(detail->detailLabel()->isHidden()) << "a voice of no length shows the text";
    EXPECT_EQ(detail->detailLabel()->text(), "text 1");
    // Three likes keep the button hidden, while the next entry with four shows it.
    EXPECT_TRUE(detail->moreButton()->isHidden());
    EXPECT_TRUE(detail->delButton()->isHidden()) << "not her own scene";

    detail->pushToNextItemAnimation(false);
    EXPECT_EQ(detail->navTitleLabel()->text(), "NO.2");
    EXPECT_FALSE(detail->soldOutIV()->isHidden()) << "off the shelf";
    EXPECT_EQ(detail->buyButton()->title(), "去看看");
    EXPECT_FALSE(detail->playView()->isHidden());
    EXPECT_TRUE(detail->detailLabel()->isHidden());
    EXPECT_EQ(detail->playView()->filepath(), "http://127.0.0.1:9/v.amr");
    EXPECT_FALSE(detail->moreButton()->isHidden());

    // The labels are read without advancing the clock, so even an animated step must fill in the
    // new entry at once and not at the end of the slide.
    detail->pushToNextItemAnimation(true);
    EXPECT_FALSE(detail->soldOutIV()->isHidden()) << "no open id and no link";
    // A missing price leaves the bare currency sign; the previous entry's amount must not linger.
    EXPECT_EQ(detail->priceLabel()->text(), "￥");
}

// A lone entry ignores swipes both ways without a toast. With two entries, going past the last one
// gives a toast and leaves the index where it is.
TEST_F(SceneDetailTest, BrowsingStopsAtBothEnds) {
    auto single = openScene(reply(entry(1, "2002")));
    single->pushToNextItemAnimation(true);
    single->backToPrevItem();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(single->currentIndex(), 0);

    auto detail = openScene(reply(entry(1, "2002") + "," + entry(2, "2002")));
    detail->pushToNextItemAnimation(true);
    EXPECT_EQ(detail->currentIndex(), 1);
    // Touches are off for the 0.6 seconds of the slide, so a further swipe cannot start in the
    // middle of it. The index, in contrast, has already moved.
    EXPECT_FALSE(detail->view()->isUserInteractionEnabled()) << "sliding";
    clock().advance(SceneDetailOfGoddessVC::kSlideDuration);
    loop().runUntilIdle();
    EXPECT_TRUE(detail->view()->isUserInteractionEnabled());
    detail->pushToNextItemAnimation(true);
    EXPECT_EQ(toasts(), std::vector<std::string>{"到最后咯！"});
    // Going back is not the mirror image of going forward: the index changes only after
    // kBackDelay, so code that reads currentIndex() right after this call still gets the old
    // entry.
    detail->backToPrevItem();
    EXPECT_EQ(detail->currentIndex(), 1) << "the previous entry shows a moment later";
    clock().advance(SceneDetailOfGoddessVC::kBackDelay);
    loop().runUntilIdle();
    EXPECT_EQ(detail->currentIndex(), 0);
    EXPECT_EQ(detail->titleLabel()->text(), "T1");
}

// The source sent with a like follows the id the screen was opened by: type "1" with the sid, "5"
// with the fid, "7" with the jid. The goods id comes from the entry, which is why the scene case
// sends "g1" without having set a gid.
TEST_F(SceneDetailTest, LikesNameWhereTheyCameFrom) {
    struct Case {
        std::function<void(SceneDetailOfGoddessVC&)> set;
        std::string type;
        std::string source;
    };
    const Case cases[] = {
        {[](auto& d) { d.setSid("1"); }, "1", "1"},
        {[](auto& d) { d.setFid("4"), d.setGid("g1"); }, "5", "4"},
        {[](auto& d) { d.setJid("5"), d.setGid("g1"); }, "7", "5"},
    };
    service.reply("GET", Path::kAddPath, R"({"errCode": 200})");
    // Picks the request of the current case, since the add requests of all three cases gather
    // under the same path.
    std::size_t index = 0;
    for (const Case& c : cases) {
        auto detail = open(reply(entry(1, "2002")), c.set);
        detail->onClickFav();
        settle();
        EXPECT_EQ(sent("GET", Path::kAddPath, "gid", index), "g1");
        EXPECT_EQ(sent("GET", Path::kAddPath, "uid", index), "");
        EXPECT_EQ(sent("GET", Path::kAddPath, "type", index), c.type);
        EXPECT_EQ(sent("GET", Path::kAddPath, "detailid", index), c.source);
        ++index;
    }
}

TEST_F(SceneDetailTest, ALikeCountsOnceAndAnUnlikeNeverBelowZero) {
    // The first entry has three likes and is not yet liked; the second is marked as liked with a
    // count of "0", which sets up the unlike that must not go negative.
    auto detail =
        openScene(reply(entry(1, "2002", "3") + "," + entry(2, "2002", "0", R"(, "fav": "1")")));
    std::vector<std::string> added;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_GOODS_COLLECTION_ADD,
        [&](const sys::Notification& n) { added.push_back(n.userInfo["gid"].asString()); });
    service.reply("GET", Path::kAddPath, R"({"errCode": 200})");
    // Holding the answer keeps the like under way, so the state between request and reply can be
    // checked.
    service.hold("GET", Path::kAddPath);
    detail->favButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", Path::kAddPath) == 1; }));
    EXPECT_FALSE(detail->favButton()->isEnabled());
    // Called directly, this gets round the disabled button, so the action itself has to refuse a
    // second like while the first is waiting. The single request counted below proves it.
    detail->onClickFav();
    service.release("GET", Path::kAddPath);
    settle();
    EXPECT_EQ(service.requests("GET", Path::kAddPath).size(), 1u);
    EXPECT_TRUE(detail->currentItem()->isFav());
    EXPECT_EQ(detail->currentItem()->goods()->favCount(), "4");
    // The count went from 3 to 4, which is enough to bring up the button without reloading the
    // entry.
    EXPECT_FALSE(detail->moreButton()->isHidden());
    EXPECT_EQ(detail->favButton()->image()->name(), "btn_circle_fav");
    EXPECT_EQ(added, std::vector<std::string>{"g1"});
    // The observer writes to the local `added` by reference, so it must be gone before the test
    // returns.
    sys::NotificationCenter::defaultCenter().removeObserver(this);

    detail->pushToNextItemAnimation(false);
    // This path belongs to the collection manager and takes back a like; it is not the screen's
    // own kDeletePath, which deletes a scene. A refusal shows the server's message and leaves the
    // entry liked.
    service.reply("GET", Path::kDeletePath, R"({"errCode": 500, "errMsg": "稍后再试"})");
    detail->onClickFav();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"稍后再试"});
    EXPECT_TRUE(detail->currentItem()->isFav());
    service.reply("GET", Path::kDeletePath, R"({"errCode": 200})");
    detail->onClickFav();
    settle();
    EXPECT_FALSE(detail->currentItem()->isFav());
    // Taking one from 0 would give -1; the count stays at "0".
    EXPECT_EQ(detail->currentItem()->goods()->favCount(), "0");
    EXPECT_EQ(detail->favButton()->image()->name(), "btn_circle_unfav");
}

TEST_F(SceneDetailTest, HerOwnSceneCanBeDeletedWhateverCameBefore) {
    auto root = navigator->topViewController();
    // Owners alternate between her, another goddess and her again, so the delete button must
    // disappear and then come back.
    auto detail = openScene(
        reply(entry(1, kGoddessID) + "," + entry(2, "2002") + "," + entry(3, kGoddessID)));
    EXPECT_FALSE(detail->delButton()->isHidden());
    detail->pushToNextItemAnimation(false);
    EXPECT_TRUE(detail->delButton()->isHidden());
    detail->pushToNextItemAnimation(false);
    EXPECT_FALSE(detail->delButton()->isHidden());
    // Being visible is not enough: after having been hidden for the entry before, the button must
    // also have regained a width.
    EXPECT_GT(detail->delButton()->frame().size.width, 0);

    detail->onClickDelete();
    auto asked = alert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message(), "确认删除该商品？");
    // Cancelling must send nothing, so the delete request belongs after the confirmation.
    asked->pressButtonWithTitle("取消");
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("GET", SceneDetailOfGoddessVC::kDeletePath).empty());

    // Unlike a failed unlike, a failed delete shows a fixed text and not the server's "x", and the
    // screen stays open for another try.
    service.reply("GET", SceneDetailOfGoddessVC::kDeletePath, R"({"errCode": 500, "errMsg": "x"})");
    detail->delButton()->sendActions(sys::ControlEvent::TouchUpInside);
    alert()->pressButtonWithTitle("确认删除");
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"删除失败，请重试"});
    EXPECT_EQ(navigator->topViewController(), detail);

    int changed = 0;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_SCENECHANGED, [&](const sys::Notification&) { ++changed; });
    service.reply("GET", SceneDetailOfGoddessVC::kDeletePath, R"({"errCode": 200})");
    detail->onClickDelete();
    alert()->pressButtonWithTitle("确认删除");
    settle();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    // Index 1 is the second delete request, the failed one being index 0. The sid is that of the
    // entry shown, "3", and not the "1" the screen was opened with.
    EXPECT_EQ(sent("GET", SceneDetailOfGoddessVC::kDeletePath, "sid", 1), "3");
    EXPECT_EQ(sent("GET", SceneDetailOfGoddessVC::kDeletePath, "token", 1), kToken);
    EXPECT_EQ(changed, 1);
    // The screen leaves with an animated pop, so the top controller is checked only after the
    // transition time has passed.
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), root);
}

// The answer to a like or a delete must post its notification even when the screen has been popped
// and released before it arrives. The completion therefore cannot depend on the screen still being
// there.
TEST_F(SceneDetailTest, AChangeAnsweredAfterTheScreenWentStillReachesTheLists) {
    struct Case {
        const char* change;
        const char* path;
        const char* notification;
        std::function<void(SceneDetailOfGoddessVC&)> send;
    };
    const std::vector<Case> cases{
        {"a like", Path::kAddPath, NOTI_GOODS_COLLECTION_ADD,
         [](SceneDetailOfGoddessVC& detail) { detail.onClickFav(); }},
        {"a delete", SceneDetailOfGoddessVC::kDeletePath, NOTI_SCENECHANGED,
         [this](SceneDetailOfGoddessVC& detail) {
             detail.onClickDelete();
             alert()->pressButtonWithTitle("确认删除");
         }},
    };
    const auto root = navigator->topViewController();
    for (const Case& c : cases) {
        int heard = 0;
        sys::NotificationCenter::defaultCenter().addObserver(
            this, c.notification, [&](const sys::Notification&) { ++heard; });
        // The entry must be her own, as the delete case needs it; the like works on it too.
        auto detail = openScene(reply(entry(1, kGoddessID)));
        service.reply("GET", c.path, R"({"errCode": 200})");
        service.hold("GET", c.path);
        c.send(*detail);
        // The request must have reached the service before the screen goes, otherwise the test
        // would not cover an answer that comes late.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", c.path) == 1; }))
            << c.change;
        // The pop drops the navigator's reference and the reset below drops the test's own; both
        // are needed to let go of the screen.
        navigator->popViewControllerAnimated(false);
        detail.reset();
        service.release("GET", c.path);
        EXPECT_TRUE(loop().runUntil([&] { return heard == 1; })) << c.change;
        // A late delete answer must not pop whatever is on top by then.
        EXPECT_EQ(navigator->topViewController(), root) << c.change;
        // `heard` lives for one round of the loop and is captured by reference, so the observer
        // has to go before the next round.
        sys::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

TEST_F(SceneDetailTest, AfterASaveTheBackWayLeadsToTheRoot) {
    auto root = navigator->topViewController();
    // A plain controller between the root and the detail makes the difference visible: an ordinary
    // back step would land on it, while popToRoot skips it.
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    auto detail = open(reply(entry(1, kGoddessID)), [](auto& d) {
        d.setSid("1");
        d.setPopToRoot(true);
    });
    // The back button sits as the custom view of the last left bar item, and tapping it tests the
    // wiring as well as navback().
    const auto back = std::dynamic_pointer_cast<sys::Button>(
        detail->navigationItem()->leftBarButtonItems().back()->customView());
    ASSERT_TRUE(back);
    back->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), root) << "the bar's back button";
}

// The same tag gives a failure toast and no saved image while the view has no picture, and one
// saved image once it has.
TEST_F(SceneDetailTest, SavingThePictureNeedsOne) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->imageView()->setImage(nullptr);
    detail->shareWithTag(106);
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存图片失败"});
    EXPECT_TRUE(sys::PhotoLibrary::shared().savedImages().empty());

    detail->imageView()->setImage(sys::Image::named("placeHolder_image_01"));
    detail->shareWithTag(106);
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    EXPECT_EQ(toasts().back(), "保存图片成功");
}

TEST_F(SceneDetailTest, ASavedPicturesAnswerIsHeardOnlyWhileItsSessionStands) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->imageView()->setImage(sys::Image::named("placeHolder_image_01"));
    detail->shareWithTag(106);
    // The logout falls between the save and its answer, as the loop has not run yet. The picture
    // is still stored, but the success toast must not show in a session that has ended.
    UserCenter::sharedInstance().logout();
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(SceneDetailTest, ShareOpensOnePanelAtATime) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->onClickShare();
    const auto panel = detail->sharePanel();
    ASSERT_TRUE(panel);
    detail->onClickShare();
    // Comparing pointers shows that the second call kept the open panel and did not replace it
    // with a new one.
    EXPECT_EQ(detail->sharePanel(), panel);
}

TEST_F(SceneDetailTest, TheSharePanelGoesWithItsScreen) {
    auto detail = openScene(reply(entry(1, "2002")));
    detail->onClickShare();
    // Held weakly, so that the test itself does not keep the panel alive; the lock() below lasts
    // only for its own statement.
    std::weak_ptr<ShareView> panel = detail->sharePanel();
    ASSERT_FALSE(panel.expired());
    // The panel is hidden and its work settled before the screen goes, so anything that still
    // holds it afterwards is a leftover reference, such as a callback that captured it.
    panel.lock()->shareViewShow(false, false);
    settle();
    navigator->popViewControllerAnimated(false);
    detail.reset();
    settle();
    EXPECT_TRUE(panel.expired()) << "nothing outlives the screen holds its panel";
}

TEST_F(SceneDetailTest, TheBuyButtonShowsWhatTheBuyActionCanOpen) {
    // None of the three has an open id, so the link alone decides: https and http count as
    // buyable, mailto does not.
    auto detail = openScene(reply(
        entry(1, "2002", "3", R"(, "open_iid": "", "ad_link": "https://shop.example/1")") + "," +
        entry(2, "2002", "3", R"(, "open_iid": "", "ad_link": "http://shop.example/2")") + "," +
        entry(3, "2002", "3", R"(, "open_iid": "", "ad_link": "mailto:shop@example.com")")));
    // Each round checks an entry and then steps on, so the loop ends with the third entry showing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(detail->buyButton()->backgroundColor(), sys::Color::rgb255(255, 100, 165)) << i;
        EXPECT_TRUE(detail->soldOutIV()->isHidden()) << i;
        detail->pushToNextItemAnimation(false);
    }
    EXPECT_EQ(detail->buyButton()->backgroundColor(), sys::Color::rgb255(197, 197, 197))
        << "a link the buy action would not open";
    EXPECT_FALSE(detail->soldOutIV()->isHidden());
    detail->onClickBuy();
    // Gives a wrongly pushed page the time to finish its transition; without this the check below
    // could pass too early.
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), detail);
}

TEST_F(SceneDetailTest, BuyingTakesTheRoadTheGoodsOffersAndCreditsTheGoddess) {
    // The kit's start is completed by hand, so that it is ready before the first tap on the buy
    // button.
    sys::TradeKit::shared().asyncInit("2318", nullptr, nullptr);
    sys::TradeKit::shared().finishInit();
    // One entry for each outcome: an open id opens the kit, status "1" blocks buying though the
    // open id is there, a link alone opens the web page, and neither leads nowhere.
    auto kit = openScene(
        reply(entry(1, "2002") + "," + entry(2, "2002", "3", R"(, "status": "1")") + "," +
              entry(3, "2002", "3", R"(, "open_iid": "", "ad_link": "https://shop.example/3")") +
              "," + entry(4, "2002", "3", R"(, "open_iid": "")")));
    kit->buyButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(sys::TradeKit::shared().shownItems().size(), 1u);
    ASSERT_TRUE(kit->tkmanager());
    const auto record = kit->tkmanager()->model();
    // The purchase is credited to the goddess who posted the entry, "2002", and not to the user
    // signed in.
    EXPECT_EQ(record->userID(), "2002");
    EXPECT_EQ(record->gid(), "g1");
    EXPECT_EQ(record->source(), "0");

    kit->pushToNextItemAnimation(false);
    kit->onClickBuy();
    EXPECT_EQ(sys::TradeKit::shared().shownItems().size(), 1u) << "sold out";

    kit->pushToNextItemAnimation(false);
    kit->onClickBuy();
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto page = std::dynamic_pointer_cast<ClothingWebVC>(navigator->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model()->gid(), "g3");
    // Brings the detail back to the top, which the last check of this test relies on.
    navigator->popViewControllerAnimated(false);

    kit->pushToNextItemAnimation(false);
    kit->onClickBuy();
    loop().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), kit) << "nowhere to buy it";
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

TEST_F(SceneDetailTest, ThePictureOpensItsPageAndAMansFirstTapOfTheRunIsCounted) {
    // The page is looked for in the navigation controller's own view, because it covers the whole
    // controller and is not pushed as a screen.
    const auto pages = [&] {
        std::vector<std::shared_ptr<QYImageTextView>> found;
        for (const auto& view : navigator->view()->subviews()) {
            if (auto page = std::dynamic_pointer_cast<QYImageTextView>(view)) found.push_back(page);
        }
        return found;
    };
    const auto taps = [] {
        return std::ranges::count(
            sys::Analytics::shared().events(),
            sys::Analytics::Event{SceneDetailOfGoddessVC::kPictureTapEvent, std::nullopt});
    };
    auto goddess = openScene(reply(entry(1, "2002") + "," + R"({"sid": "2", "uid": "2002"})"));
    goddess->imageviewTap();
    EXPECT_EQ(taps(), 0) << "a goddess is not counted";
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(pages()[0]->url(), service.baseUrl() + "/show/ad/detail?gid=g1");
    // Removed by hand so that an empty list after the next tap means no page was opened.
    pages()[0]->removeFromSuperview();
    goddess->pushToNextItemAnimation(false);
    goddess->imageviewTap();
    EXPECT_TRUE(pages().empty()) << "a goods without id has no page";

    signIn(1);
    // Two screens with two taps each make four taps but a single event, so the mark that a tap was
    // counted has to outlive the screen and cannot be a plain member of it.
    for (int screen = 0; screen < 2; ++screen) {
        auto detail = openScene(reply(entry(1, "2002")));
        detail->imageviewTap();
        detail->imageviewTap();
    }
    EXPECT_EQ(taps(), 1);
}

TEST_F(SceneDetailTest, TheMoreButtonListsEveryoneWhoLikesTheGoods) {
    auto detail = openScene(reply(entry(1, "2002", "5")));
    ASSERT_FALSE(detail->moreButton()->isHidden());
    // Registered before the tap, since the list of likers asks for its data once it opens.
    service.reply("GET", GoodsFavUserListVC::kPath, R"({"errCode": 200, "data": {"list": []}})");
    detail->moreButton()->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto likers =
        std::dynamic_pointer_cast<GoodsFavUserListVC>(navigator->topViewController());
    ASSERT_TRUE(likers);
    EXPECT_EQ(likers->gid(), "g1");
}

}  // namespace
